/*
 * Works out the size an object asks for from its layout components, and requests a new layout when
 * a LayoutElement changes. The LayoutUtility queries scan the object's components through
 * LayoutProperty, one size at a time, and cache nothing. The setters, OnEnable and OnDisable of
 * LayoutElement go through SetDirty, which marks the object's rectangle for rebuilding.
 */
#include "engine/ui/layout_element.h"

#include <algorithm>
#include <limits>

#include "engine/ui/layout_rebuilder.h"

namespace engine {

namespace {

// Finds the winning value in one pass, whatever order the components come in; disabled ones do not
// count. The default is returned when no enabled element gives a value of 0 or more.
template <class Get>
float LayoutProperty(const RectTransform& rect, Get get, float defaultValue) {
    float result = defaultValue;
    int maxPriority = std::numeric_limits<int>::min();
    for (const auto& c : rect.gameObject().components()) {
        auto* element = dynamic_cast<const ILayoutElement*>(c.get());
        if (!element || !c->isActiveAndEnabled()) continue;
        const int priority = element->layoutPriority();
        if (priority < maxPriority) continue;
        const float value = get(*element);
        // This test must come before maxPriority is raised, so that an element without an opinion
        // does not shut out lower ones. A label asking 80 at priority 0 beside an element at
        // priority 1 gives 80 if the element says -1, and 50 if it says 50.
        if (value < 0) continue;
        if (priority > maxPriority) {
            result = value;
            maxPriority = priority;
        } else if (value > result) {
            result = value;
        }
    }
    return result;
}

}  // namespace

// Axis 0 means width; any other value is taken as height.
float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    if (axis == 0)
        return LayoutProperty(
            rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f);
    return LayoutProperty(
        rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    // Min and preferred are resolved separately and may come from different components; a min of
    // 120 with a preferred of 80 gives 120.
    if (axis == 0)
        return std::max(LayoutProperty(
                            rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f),
                        LayoutProperty(
                            rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f));
    return std::max(LayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f),
                    LayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    if (axis == 0)
        return LayoutProperty(
            rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f);
    return LayoutProperty(
        rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

void LayoutElement::SetDirty() {
    // An object without a RectTransform has no layout to rebuild, so the call does nothing.
    if (auto* rect = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void LayoutElement::SetIgnoreLayout(bool ignore) {
    if (_ignoreLayout == ignore) return;
    _ignoreLayout = ignore;
    SetDirty();
}

#define LAB_LAYOUT_SETTER(Name, member)          \
    void LayoutElement::Set##Name(float value) { \
        if (member == value) return;             \
        member = value;                          \
        SetDirty();                              \
    }
// Setting an equal value requests no rebuild. Negative values are stored as they are and withdraw
// the element's opinion on that size.
LAB_LAYOUT_SETTER(MinWidth, _minWidth)
LAB_LAYOUT_SETTER(MinHeight, _minHeight)
LAB_LAYOUT_SETTER(PreferredWidth, _preferredWidth)
LAB_LAYOUT_SETTER(PreferredHeight, _preferredHeight)
LAB_LAYOUT_SETTER(FlexibleWidth, _flexibleWidth)
LAB_LAYOUT_SETTER(FlexibleHeight, _flexibleHeight)
#undef LAB_LAYOUT_SETTER

void LayoutElement::SetLayoutPriority(int priority) {
    if (_layoutPriority == priority) return;
    _layoutPriority = priority;
    SetDirty();
}

void LayoutElement::Awake() {
    RectTransform::Ensure(gameObject());
}

void LayoutElement::OnEnable() {
    // LayoutProperty skips disabled components, so switching this one on or off can change the
    // object's sizes even though no value changed.
    SetDirty();
}

void LayoutElement::OnDisable() {
    SetDirty();
}

// Binds the members themselves, so values written through these fields bypass the setters and
// their SetDirty.
void LayoutElement::Describe(Fields<LayoutElement>& f) {
    f.Field("ignoreLayout", &LayoutElement::_ignoreLayout);
    f.Field("minWidth", &LayoutElement::_minWidth);
    f.Field("minHeight", &LayoutElement::_minHeight);
    f.Field("preferredWidth", &LayoutElement::_preferredWidth);
    f.Field("preferredHeight", &LayoutElement::_preferredHeight);
    f.Field("flexibleWidth", &LayoutElement::_flexibleWidth);
    f.Field("flexibleHeight", &LayoutElement::_flexibleHeight);
    f.Field("layoutPriority", &LayoutElement::_layoutPriority);
}

}  // namespace engine
