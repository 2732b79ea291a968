/*
 * Turns an aspect ratio into a size for the object's own RectTransform. The setters, OnEnable and
 * both layout callbacks end in UpdateRect, which reads the current rectangle or the parent's and
 * writes back through RectTransform setters. Those do nothing when the value is unchanged, so
 * repeated passes over the same input settle instead of marking the layout again.
 */
#include "engine/ui/ratio_fitter.h"

#include <algorithm>
#include "engine/serial/binding.h"

#include "engine/ui/rect_transform.h"

namespace engine {

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
    if (_aspectMode == mode) return;
    _aspectMode = mode;
    UpdateRect();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // Clamping before the comparison makes a repeated out-of-range value a no-op: 0 becomes 0.001
    // and equals the stored 0.001.
    ratio = std::clamp(ratio, 0.001f, 1000.0f);
    if (_aspectRatio == ratio) return;
    _aspectRatio = ratio;
    UpdateRect();
}

void AspectRatioFitter::Awake() {
    // Describe binds the field directly, past the clamp in SetAspectRatio, and UpdateRect divides
    // by this value.
    _aspectRatio = std::clamp(_aspectRatio, 0.001f, 1000.0f);
}

void AspectRatioFitter::OnEnable() {
    UpdateRect();
}

void AspectRatioFitter::SetLayoutHorizontal() {
    UpdateRect();
}

void AspectRatioFitter::SetLayoutVertical() {
    UpdateRect();
}

void AspectRatioFitter::UpdateRect() {
    // Settings changed while inactive are only stored; OnEnable applies them.
    if (!isActiveAndEnabled()) return;
    RectTransform& rect = RectTransform::Ensure(gameObject());
    switch (_aspectMode) {
        case AspectMode::None:
            return;
        case AspectMode::HeightControlsWidth:
            rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                           rect.rect().height * _aspectRatio);
            return;
        case AspectMode::WidthControlsHeight:
            rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect.rect().width / _aspectRatio);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            RectTransform* parent = rect.parentRect();
            const Vector2 parentSize = parent ? parent->rect().size() : Vector2::zero();
            Vector2 sizeDelta = Vector2::zero();
            // Fitting inside keeps the side that would overflow; enveloping keeps the other one.
            const bool widthBound = parentSize.y * _aspectRatio < parentSize.x;
            // With a 400 x 200 parent and ratio 1, 200 < 400 holds. Fitting then sets x = 200 -
            // 400 = -200, giving 200 x 200; enveloping sets y = 400 - 200 = 200, giving 400 x 400.
            if (widthBound ^ (_aspectMode == AspectMode::FitInParent))
                sizeDelta.y = parentSize.x / _aspectRatio - parentSize.y;
            else
                sizeDelta.x = parentSize.y * _aspectRatio - parentSize.x;
            rect.SetAnchors(Vector2::zero(), Vector2::one());
            rect.SetSizeDelta(sizeDelta);
            // Zero puts the pivot at its own fraction of the parent, so a pivot of 0.5 centres the
            // result.
            rect.SetAnchoredPosition(Vector2::zero());
            return;
        }
    }
}

void AspectRatioFitter::Describe(Fields<AspectRatioFitter>& f) {
    f.Field("aspectMode", &AspectRatioFitter::_aspectMode);
    f.Field("aspectRatio", &AspectRatioFitter::_aspectRatio);
    f.Operation("SetAspectRatio", &AspectRatioFitter::SetAspectRatio);
}

void Describe(EnumValues<AspectRatioFitter::AspectMode>& values) {
    values.Value("None", AspectRatioFitter::AspectMode::None)
        .Value("WidthControlsHeight", AspectRatioFitter::AspectMode::WidthControlsHeight)
        .Value("HeightControlsWidth", AspectRatioFitter::AspectMode::HeightControlsWidth)
        .Value("FitInParent", AspectRatioFitter::AspectMode::FitInParent)
        .Value("EnvelopeParent", AspectRatioFitter::AspectMode::EnvelopeParent);
}

}  // namespace engine
