// Layout groups: place (and optionally size) the active children of their object.
//
// Rules it keeps:
// - The children placed are the active children with a RectTransform, in sibling order, except those a
//   LayoutElement tells to ignore layout. A placed child's anchors become its parent's top-left corner.
// - Horizontal and vertical groups lay children out along their axis from the padding edge, spacing
//   apart. Without child control a child keeps its own size; with it, the child gets a size between
//   its min and preferred size as the room allows, plus a share of the surplus by flexible size.
//   Force-expand counts every child as flexible. Surplus room with nothing flexible goes to the
//   child alignment. Across the axis a child takes the inner room (control on) or keeps its size, and
//   is aligned within it.
// - As a layout element a group reports padding plus its children's sizes plus spacing (along its
//   axis) or the largest child plus padding (across), so a content-size fitter can size it.
// - Settings changed through the setters mark the layout for a rebuild; so does a change of the
//   children placed (added, removed, shown, hidden or reordered), noticed at the end of the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/serial/json_model.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;

    static void Describe(Fields<RectOffset>& f);
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
  public:
    LayoutGroup(const LayoutGroup& other);

    const RectOffset& padding() const { return _padding; }
    void SetPadding(RectOffset padding);
    TextAnchor childAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor alignment);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return _totalMin[0]; }
    float preferredWidth() const override { return _totalPreferred[0]; }
    float flexibleWidth() const override { return _totalFlexible[0]; }
    float minHeight() const override { return _totalMin[1]; }
    float preferredHeight() const override { return _totalPreferred[1]; }
    float flexibleHeight() const override { return _totalFlexible[1]; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<LayoutGroup>& f);

    // The children as they stand now, compared with those placed by the last build (end of frame).
    bool ChildrenChangedSinceBuild() const;

  protected:
    LayoutGroup() = default;

    RectTransform& rectTransform() const;
    const std::vector<RectTransform*>& rectChildren() const { return _rectChildren; }
    void CollectChildren();
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return _totalMin[axis]; }
    float GetTotalPreferredSize(int axis) const { return _totalPreferred[axis]; }
    float GetTotalFlexibleSize(int axis) const { return _totalFlexible[axis]; }
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    // Anchors the child to the top-left corner and places it `pos` from the padding edge along the axis
    // (downwards on the vertical axis); sets its size along the axis when given.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, std::optional<float> size);
    void SetDirty();

    RectOffset _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;

  private:
    std::vector<RectTransform*> _rectChildren;
    std::vector<std::uint64_t> _builtChildren;
    float _totalMin[2] = {0, 0};
    float _totalPreferred[2] = {0, 0};
    float _totalFlexible[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing() const { return _spacing; }
    void SetSpacing(float spacing);
    bool childForceExpandWidth() const { return _childForceExpandWidth; }
    void SetChildForceExpandWidth(bool expand);
    bool childForceExpandHeight() const { return _childForceExpandHeight; }
    void SetChildForceExpandHeight(bool expand);
    bool childControlWidth() const { return _childControlWidth; }
    void SetChildControlWidth(bool control);
    bool childControlHeight() const { return _childControlHeight; }
    void SetChildControlHeight(bool control);
    bool childScaleWidth() const { return _childScaleWidth; }
    void SetChildScaleWidth(bool scale);
    bool childScaleHeight() const { return _childScaleHeight; }
    void SetChildScaleHeight(bool scale);
    bool reverseArrangement() const { return _reverseArrangement; }
    void SetReverseArrangement(bool reverse);

    static void Describe(Fields<HorizontalOrVerticalLayoutGroup>& f);

  protected:
    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

    float _spacing = 0.0f;
    bool _childForceExpandWidth = true;
    bool _childForceExpandHeight = true;
    bool _childControlWidth = false;
    bool _childControlHeight = false;
    bool _childScaleWidth = false;
    bool _childScaleHeight = false;
    bool _reverseArrangement = false;

  private:
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool childForceExpand,
                       float& min, float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() = default;
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    static void Describe(Fields<HorizontalLayoutGroup>& f);
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() = default;
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    static void Describe(Fields<VerticalLayoutGroup>& f);
};

}  // namespace engine
