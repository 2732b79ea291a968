/*
 * Places the children of an object in a row or a column. A layout runs in four steps:
 * CalculateLayoutInputHorizontal collects the children and totals their widths,
 * CalculateLayoutInputVertical totals the heights, then SetLayoutHorizontal and SetLayoutVertical
 * place the children using those totals. The order matters, since later steps reuse the collected
 * children and stored totals. HorizontalLayoutGroup and VerticalLayoutGroup share one algorithm
 * and differ in the isVertical flag they pass.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/math/mathf.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/layout_rebuilder.h"

namespace engine {

void RectOffset::Describe(Fields<RectOffset>& f) {
    f.Field("left", &RectOffset::left);
    f.Field("right", &RectOffset::right);
    f.Field("top", &RectOffset::top);
    f.Field("bottom", &RectOffset::bottom);
}

// ---- LayoutGroup ----

LayoutGroup::LayoutGroup(const LayoutGroup& other)
    : Component(other),
      ILayoutElement(other),
      ILayoutGroup(other),
      _padding(other._padding),
      _childAlignment(other._childAlignment) {}

// Ensure serves the placing code, which needs a rectangle to measure; SetDirty uses Of instead and
// does nothing without one.
RectTransform& LayoutGroup::rectTransform() const {
    return RectTransform::Ensure(gameObject());
}

void LayoutGroup::SetDirty() {
    if (auto* rect = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void LayoutGroup::SetPadding(RectOffset padding) {
    if (_padding == padding) return;
    _padding = padding;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
    if (_childAlignment == alignment) return;
    _childAlignment = alignment;
    SetDirty();
}

// Gathers the children to lay out in sibling order, leaving out inactive ones, those without a
// RectTransform and those that ask to be ignored.
void LayoutGroup::CollectChildren() {
    _rectChildren.clear();
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        if (!child.activeInHierarchy()) continue;
        RectTransform* rect = RectTransform::Of(child);
        if (!rect) continue;
        bool ignored = false;
        bool anyIgnorer = false;
        for (const auto& c : child.components()) {
            auto* ignorer = dynamic_cast<const ILayoutIgnorer*>(c.get());
            if (!ignorer || !c->isActiveAndEnabled()) continue;
            anyIgnorer = true;
            ignored = ignorer->ignoreLayout();
            // One enabled ignorer that answers false is enough to keep the child in the layout,
            // even if another answers true.
            if (!ignored) break;
        }
        if (anyIgnorer && ignored) continue;
        _rectChildren.push_back(rect);
    }
    // Ids are kept beside the pointers so that ChildrenChangedSinceBuild can compare without
    // touching a child that may have been destroyed since.
    _builtChildren.clear();
    for (RectTransform* rect : _rectChildren) _builtChildren.push_back(rect->gameObject().id());
}

// Walks the children with the same filter as CollectChildren and compares ids by position. The two
// filters must stay alike, or an unchanged group would be reported as changed.
bool LayoutGroup::ChildrenChangedSinceBuild() const {
    std::size_t n = 0;
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        if (!child.activeInHierarchy() || !RectTransform::Of(child)) continue;
        bool ignored = false;
        bool anyIgnorer = false;
        for (const auto& c : child.components()) {
            auto* ignorer = dynamic_cast<const ILayoutIgnorer*>(c.get());
            if (!ignorer || !c->isActiveAndEnabled()) continue;
            anyIgnorer = true;
            ignored = ignorer->ignoreLayout();
            if (!ignored) break;
        }
        if (anyIgnorer && ignored) continue;
        if (n >= _builtChildren.size() || _builtChildren[n] != child.id()) return true;
        ++n;
    }
    // Catches children missing from the end: with 7, 8, 9 built and 7, 8 left, the loop finds no
    // mismatch but n is 2, not 3.
    return n != _builtChildren.size();
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // This is where the child list is refreshed, so the horizontal pass has to run before the
    // other three.
    CollectChildren();
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalAlignment(_childAlignment) : VerticalAlignment(_childAlignment);
}

// Returns where content of the given length starts, measured from the left or top edge. With a
// width of 600, padding 10 left and 30 right, content 200 and alignment 0.5, the surplus is 360
// and the start 10 + 180 = 190. Content that is too long gives a negative surplus, which shifts
// the start back unless the alignment is 0.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float requiredSpace = requiredSpaceWithoutPadding +
                                static_cast<float>(axis == 0 ? _padding.horizontal() : _padding.vertical());
    const float availableSpace = rectTransform().rect().size()[axis];
    const float surplusSpace = availableSpace - requiredSpace;
    return static_cast<float>(axis == 0 ? _padding.left : _padding.top) +
           surplusSpace * GetAlignmentOnAxis(axis);
}

// Places a child at pos from the parent's left or top edge. Without a size the child keeps its own
// length, which is still needed to find its pivot.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, std::optional<float> size) {
    // Both anchors go to the parent's top left corner, so that positions count from there and
    // sizeDelta is the child's actual size.
    child.SetAnchors(Vector2(0, 1), Vector2(0, 1));
    const float length = size ? *size : child.sizeDelta()[axis];
    if (size) {
        Vector2 sizeDelta = child.sizeDelta();
        sizeDelta[axis] = *size;
        child.SetSizeDelta(sizeDelta);
    }
    const float scale = child.localScale()[axis];
    Vector2 anchored = child.anchoredPosition();
    // The anchored position refers to the pivot, and y grows upwards while pos grows downwards.
    // For pos 20, length 100, pivot 0.5 and scale 1, x becomes 70 and y becomes -70.
    anchored[axis] = axis == 0 ? pos + length * child.pivot()[axis] * scale
                               : -pos - length * (1.0f - child.pivot()[axis]) * scale;
    child.SetAnchoredPosition(anchored);
}

void LayoutGroup::Awake() {
    RectTransform::Ensure(gameObject());
}

void LayoutGroup::OnEnable() {
    LayoutRebuilder::WatchGroup(*this);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    // The group is itself a layout element, and LayoutProperty ignores it once disabled, so the
    // sizes its object reports may change.
    SetDirty();
}

void LayoutGroup::Describe(Fields<LayoutGroup>& f) {
    f.Field("padding", &LayoutGroup::_padding);
    f.Field("childAlignment", &LayoutGroup::_childAlignment);
}

// ---- horizontal and vertical ----

#define LAB_GROUP_SETTER(Type, Name, member, T) \
    void Type::Set##Name(T value) {             \
        if (member == value) return;            \
        member = value;                         \
        SetDirty();                             \
    }
// These setters request a rebuild just when the value differs, so assigning the same settings
// repeatedly costs no layout.
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, Spacing, _spacing, float)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ChildForceExpandWidth, _childForceExpandWidth, bool)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ChildForceExpandHeight, _childForceExpandHeight, bool)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ChildControlWidth, _childControlWidth, bool)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ChildControlHeight, _childControlHeight, bool)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ChildScaleWidth, _childScaleWidth, bool)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ChildScaleHeight, _childScaleHeight, bool)
LAB_GROUP_SETTER(HorizontalOrVerticalLayoutGroup, ReverseArrangement, _reverseArrangement, bool)
#undef LAB_GROUP_SETTER

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // A child whose size the group does not control counts with its current size as both min and
    // preferred, so it is not squeezed.
    if (!controlSize) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force expand gives the child at least one share of the free space, even if its size is not
    // controlled; a larger flexible value of its own is kept.
    if (childForceExpand) flexible = std::max(flexible, 1.0f);
}

// Totals min, preferred and flexible sizes for one axis. Along the arrangement the children add
// up; across it the largest child decides.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = static_cast<float>(axis == 0 ? _padding.horizontal() : _padding.vertical());
    const bool controlSize = axis == 0 ? _childControlWidth : _childControlHeight;
    const bool useScale = axis == 0 ? _childScaleWidth : _childScaleHeight;
    const bool forceExpand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;

    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0;
    // True when the axis runs across the arrangement: height for a horizontal group, width for a
    // vertical one.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (RectTransform* child : rectChildren()) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Flexible sizes are scaled too, so that the shares handed out in SetChildrenAlongAxis,
        // multiplied by the scale there, add up to the surplus.
        if (useScale) {
            const float scale = child->localScale()[axis];
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a spacing after each child, one too many. With padding 20, spacing 10 and
    // children of 100 and 200, the total is 20 + 110 + 210 - 10 = 330. An empty group added none.
    if (!alongOtherAxis && !rectChildren().empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    // SetChildrenAlongAxis divides by preferred minus min, and this keeps the difference from
    // being negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Sizes and places the children on one axis, from the rectangle's current size and the totals
// CalcAlongAxis stored for that axis.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = rectTransform().rect().size()[axis];
    const bool controlSize = axis == 0 ? _childControlWidth : _childControlHeight;
    const bool useScale = axis == 0 ? _childScaleWidth : _childScaleHeight;
    const bool forceExpand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;
    const float alignmentOnAxis = GetAlignmentOnAxis(axis);
    const float combinedPadding = static_cast<float>(axis == 0 ? _padding.horizontal() : _padding.vertical());
    const bool alongOtherAxis = isVertical ^ (axis == 1);

    // Reverses a copy, because the collected list must keep sibling order for the next pass.
    std::vector<RectTransform*> order = rectChildren();
    if (_reverseArrangement) std::reverse(order.begin(), order.end());

    if (alongOtherAxis) {
        const float innerSize = size - combinedPadding;
        for (RectTransform* child : order) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scale = useScale ? child->localScale()[axis] : 1.0f;
            const float upper = flexible > 0 ? size : preferred;
            // A child fills the inner size, but no less than its min and, unless flexible, no more
            // than its preferred size. With min 20 and preferred 50, an inner size of 80 gives 50,
            // or 80 if flexible, and an inner size of 10 gives 20. The inner max keeps the upper
            // bound from falling below the lower one, which std::clamp requires.
            const float requiredSpace = std::clamp(innerSize, min, std::max(min, upper));
            const float startOffset = GetStartOffset(axis, requiredSpace * scale);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, startOffset, requiredSpace);
            } else {
                // The child keeps its size and is aligned within its cell: a child of 100 in a
                // cell of 300 with alignment 0.5 moves by 100.
                const float offsetInCell = (requiredSpace - child->sizeDelta()[axis]) * alignmentOnAxis;
                SetChildAlongAxis(*child, axis, startOffset + offsetInCell, std::nullopt);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? _padding.left : _padding.top);
    float itemFlexibleMultiplier = 0;
    // Space beyond the preferred total either shifts the whole block, if no child is flexible, or
    // is shared out by flexible size. A width of 500 with a preferred total of 330 and two
    // children of flexible 1 gives each 85 extra.
    const float surplusSpace = size - GetTotalPreferredSize(axis);
    if (surplusSpace > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding);
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Below the preferred total, children shrink together towards their min. Totals of 100 and 300
    // in a size of 200 give 0.5, so a child with min 40 and preferred 120 gets 80. Below the min
    // total the factor stays 0 and the children overflow. The comparison avoids dividing by zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) /
                                    (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (RectTransform* child : order) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = useScale ? child->localScale()[axis] : 1.0f;
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            // An uncontrolled child may get a cell larger than itself through force expand; it is
            // aligned inside that cell, not stretched.
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignmentOnAxis;
            SetChildAlongAxis(*child, axis, pos + offsetInCell, std::nullopt);
        }
        // The next child starts after the scaled cell, matching the scaled totals; the spacing
        // itself is not scaled.
        pos += childSize * scale + _spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::Describe(Fields<HorizontalOrVerticalLayoutGroup>& f) {
    f.Base<LayoutGroup>();
    f.Field("spacing", &HorizontalOrVerticalLayoutGroup::_spacing);
    f.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::_childForceExpandWidth);
    f.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::_childForceExpandHeight);
    f.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::_childControlWidth);
    f.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::_childControlHeight);
    f.Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::_childScaleWidth);
    f.Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::_childScaleHeight);
    f.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::_reverseArrangement);
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base call has to come first, as it collects the children that CalcAlongAxis goes
    // through.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    // Reuses the children collected in the horizontal pass; for a row, height is the cross axis,
    // so the tallest child decides.
    CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, false);
}
void HorizontalLayoutGroup::Describe(Fields<HorizontalLayoutGroup>& f) {
    f.Base<HorizontalOrVerticalLayoutGroup>();
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // In a column, width is the cross axis, so the widest child decides and no spacing is counted.
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, true);
}
void VerticalLayoutGroup::SetLayoutVertical() {
    // Stacks the children from the top down, or in reverse sibling order when the arrangement is
    // reversed.
    SetChildrenAlongAxis(1, true);
}
void VerticalLayoutGroup::Describe(Fields<VerticalLayoutGroup>& f) {
    f.Base<HorizontalOrVerticalLayoutGroup>();
}

}  // namespace engine
