// GridLayoutGroup: children in cells of one size, filled row by row (or column by column) from a
// start corner; a constraint may fix the number of columns or rows. Sizes every child to the cell.
#pragma once

#include "engine/ui/layout_group.h"

namespace engine {

class GridLayoutGroup final : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup&) = default;

    Vector2 cellSize() const { return _cellSize; }
    void SetCellSize(Vector2 size);
    Vector2 spacing() const { return _spacing; }
    void SetSpacing(Vector2 spacing);
    Corner startCorner() const { return _startCorner; }
    void SetStartCorner(Corner corner);
    Axis startAxis() const { return _startAxis; }
    void SetStartAxis(Axis axis);
    Constraint constraint() const { return _constraint; }
    void SetConstraint(Constraint constraint);
    // At least 1.
    int constraintCount() const { return _constraintCount; }
    void SetConstraintCount(int count);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void Awake() override;
    static void Describe(Fields<GridLayoutGroup>& f);

  private:
    void SetCellsAlongAxis(int axis);

    Vector2 _cellSize{100.0f, 100.0f};
    Vector2 _spacing;
    Corner _startCorner = Corner::UpperLeft;
    Axis _startAxis = Axis::Horizontal;
    Constraint _constraint = Constraint::Flexible;
    int _constraintCount = 2;
};

void Describe(EnumValues<GridLayoutGroup::Corner>& values);
void Describe(EnumValues<GridLayoutGroup::Axis>& values);
void Describe(EnumValues<GridLayoutGroup::Constraint>& values);

}  // namespace engine
