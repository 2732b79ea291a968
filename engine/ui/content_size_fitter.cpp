/*
 * Resizes an object's own rectangle, axis by axis, to its minimum or preferred layout size.
 * Changing a mode, enabling or disabling only marks the rectangle for a layout rebuild; the size
 * is written when SetLayoutHorizontal and SetLayoutVertical are called, both through
 * HandleSelfFitting.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ContentSizeFitter::SetDirty() {
    // An object without a RectTransform has nothing to rebuild, so the call does nothing.
    if (auto* rect = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (_horizontalFit == mode) return;
    _horizontalFit = mode;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (_verticalFit == mode) return;
    _verticalFit = mode;
    SetDirty();
}

void ContentSizeFitter::HandleSelfFitting(int axis) {
    const FitMode fit = axis == 0 ? _horizontalFit : _verticalFit;
    // An unconstrained axis returns before any write, so its present size stays.
    if (fit == FitMode::Unconstrained) return;
    RectTransform& rect = RectTransform::Ensure(gameObject());
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                               : LayoutUtility::GetPreferredSize(rect, axis);
    // The cast needs RectTransform::Axis to number horizontal 0 and vertical 1, the same order the
    // fit choice above uses.
    rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    HandleSelfFitting(0);
}

void ContentSizeFitter::SetLayoutVertical() {
    HandleSelfFitting(1);
}

void ContentSizeFitter::Awake() {
    RectTransform::Ensure(gameObject());
}

void ContentSizeFitter::OnEnable() {
    SetDirty();
}

void ContentSizeFitter::OnDisable() {
    SetDirty();
}

void ContentSizeFitter::Describe(Fields<ContentSizeFitter>& f) {
    f.Field("horizontalFit", &ContentSizeFitter::_horizontalFit);
    f.Field("verticalFit", &ContentSizeFitter::_verticalFit);
}

void Describe(EnumValues<ContentSizeFitter::FitMode>& values) {
    values.Value("Unconstrained", ContentSizeFitter::FitMode::Unconstrained)
        .Value("MinSize", ContentSizeFitter::FitMode::MinSize)
        .Value("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
}

}  // namespace engine
