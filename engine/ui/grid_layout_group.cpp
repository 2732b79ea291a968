/*
 * Arranges children in equal cells and reports the space the grid needs. The horizontal
 * calculation works from a column count, and the vertical one from a row count that may depend on
 * the current width. SetLayoutHorizontal then only sizes the children, and SetLayoutVertical
 * places them on both axes, so the horizontal pass has to come first. Setters mark the layout
 * dirty only when a value really changes.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/serial/engine_codecs.h"

namespace engine {

void GridLayoutGroup::SetCellSize(Vector2 size) {
    if (_cellSize == size) return;
    _cellSize = size;
    SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 spacing) {
    if (_spacing == spacing) return;
    _spacing = spacing;
    SetDirty();
}
void GridLayoutGroup::SetStartCorner(Corner corner) {
    if (_startCorner == corner) return;
    _startCorner = corner;
    SetDirty();
}
void GridLayoutGroup::SetStartAxis(Axis axis) {
    if (_startAxis == axis) return;
    _startAxis = axis;
    SetDirty();
}
void GridLayoutGroup::SetConstraint(Constraint constraint) {
    if (_constraint == constraint) return;
    _constraint = constraint;
    SetDirty();
}
// Clamped before the comparison, so passing 0 when the count is already 1 causes no new layout.
// The count is used as a divisor below and must not reach 0.
void GridLayoutGroup::SetConstraintCount(int count) {
    count = std::max(1, count);
    if (_constraintCount == count) return;
    _constraintCount = count;
    SetDirty();
}

void GridLayoutGroup::Awake() {
    LayoutGroup::Awake();
    // Loaded data writes the field directly and skips the setter's clamp, so the lower limit is
    // applied again here.
    _constraintCount = std::max(1, _constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 0;
    int preferredColumns = 0;
    if (_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = _constraintCount;
    } else if (_constraint == Constraint::FixedRowCount) {
        // Rounds up to whole columns: 7 children in 3 rows give 2.33, so 3 columns. Taking off
        // 0.001 first stops a float error just above a whole number from adding an empty column.
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(count / static_cast<float>(_constraintCount) - 0.001f));
    } else {
        // With no constraint the grid can shrink to one column but prefers a roughly square shape:
        // 10 children give a root of 3.16, so 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float padding = static_cast<float>(_padding.horizontal());
    // Each column is counted with a gap after it, and the last gap is taken off again: 3 cells of
    // 100 with spacing 10 need 3 * 110 - 10 = 320, plus padding.
    SetLayoutInputForAxis(padding + (_cellSize.x + _spacing.x) * minColumns - _spacing.x,
                          padding + (_cellSize.x + _spacing.x) * preferredColumns - _spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (_constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(_constraintCount) - 0.001f));
    } else if (_constraint == Constraint::FixedRowCount) {
        minRows = _constraintCount;
    } else {
        // Here the row count follows from the width the rectangle has now, so that width must
        // already be settled for this layout or the height will be wrong.
        const float width = rectTransform().rect().width;
        // One spacing is added because n cells have n - 1 gaps: a width of 320 without padding
        // gives 330 / 110 = 3 columns, and the 0.001 keeps an exact fit from rounding down to 2.
        // At least one column is used however narrow the rectangle is.
        const int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - _padding.horizontal() + _spacing.x + 0.001f) /
                                                    (_cellSize.x + _spacing.x))));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    const float minSpace =
        static_cast<float>(_padding.vertical()) + (_cellSize.y + _spacing.y) * minRows - _spacing.y;
    // Minimum and preferred height are the same, since the rows are already fixed by this point.
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCellsAlongAxis(0);
}

void GridLayoutGroup::SetLayoutVertical() {
    SetCellsAlongAxis(1);
}

// The axis 0 pass sets sizes and returns; the axis 1 pass works out the grid's dimensions, the
// space used and then a cell for each child.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes first; positions need both axes and are set in the vertical pass.
        for (RectTransform* child : children) {
            // Both anchors sit on the parent's upper left corner, so the size delta is the child's
            // actual size and does not stretch with the parent.
            child->SetAnchors(Vector2(0, 1), Vector2(0, 1));
            child->SetSizeDelta(_cellSize);
        }
        return;
    }
    const Rect r = rectTransform().rect();
    int cellCountX = 1;
    int cellCountY = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        cellCountX = _constraintCount;
        // Whole-number rounding up: 7 children in 3 columns give 2 full rows and 1 for the
        // remainder. With no more children than columns, the single row set above stands.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (_constraint == Constraint::FixedRowCount) {
        cellCountY = _constraintCount;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        // A cell step of zero or less cannot be divided into the width, so the columns count as
        // unlimited; the clamp to the child count below brings INT_MAX back to a usable number.
        cellCountX =
            _cellSize.x + _spacing.x <= 0
                ? INT_MAX
                : std::max(
                      1, static_cast<int>(std::floor((r.width - _padding.horizontal() + _spacing.x + 0.001f) /
                                                     (_cellSize.x + _spacing.x))));
        cellCountY =
            _cellSize.y + _spacing.y <= 0
                ? INT_MAX
                : std::max(
                      1, static_cast<int>(std::floor((r.height - _padding.vertical() + _spacing.y + 0.001f) /
                                                     (_cellSize.y + _spacing.y))));
    }
    // Relies on the order of the Corner values: odd ones are on the right, and the last two are at
    // the bottom. Reordering the enum would break both lines.
    const int cornerX = static_cast<int>(_startCorner) % 2;
    const int cornerY = static_cast<int>(_startCorner) / 2;
    int cellsPerMainAxis, actualCellCountX, actualCellCountY;
    if (_startAxis == Axis::Horizontal) {
        // The line length used for wrapping stays unclamped, while the actual counts cover only
        // cells in use. Two children in a five-column grid thus take up 2 columns, and alignment
        // and mirroring work on those two.
        cellsPerMainAxis = cellCountX;
        actualCellCountX = std::clamp(cellCountX, 1, std::max(1, count));
        actualCellCountY = std::clamp(
            cellCountY, 1,
            std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = std::clamp(cellCountY, 1, std::max(1, count));
        actualCellCountX = std::clamp(
            cellCountX, 1,
            std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    }
    // Gaps lie only between cells, so 3 columns of 100 with spacing 10 take 320. Padding is not
    // part of this figure.
    const Vector2 requiredSpace(actualCellCountX * _cellSize.x + (actualCellCountX - 1) * _spacing.x,
                                actualCellCountY * _cellSize.y + (actualCellCountY - 1) * _spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));
    for (int i = 0; i < count; ++i) {
        int posX, posY;
        if (_startAxis == Axis::Horizontal) {
            // With 3 cells to a row, child 4 lands in column 1 of row 1, both counted from 0.
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirrors the index within the used columns: of 3, column 0 becomes 2. The fill order is
        // unchanged; only the side it starts from moves.
        if (cornerX == 1) posX = actualCellCountX - 1 - posX;
        if (cornerY == 1) posY = actualCellCountY - 1 - posY;
        SetChildAlongAxis(*children[i], 0, startOffset.x + (_cellSize.x + _spacing.x) * posX, _cellSize.x);
        SetChildAlongAxis(*children[i], 1, startOffset.y + (_cellSize.y + _spacing.y) * posY, _cellSize.y);
    }
}

void GridLayoutGroup::Describe(Fields<GridLayoutGroup>& f) {
    f.Base<LayoutGroup>();
    f.Field("cellSize", &GridLayoutGroup::_cellSize);
    f.Field("spacing", &GridLayoutGroup::_spacing);
    f.Field("startCorner", &GridLayoutGroup::_startCorner);
    f.Field("startAxis", &GridLayoutGroup::_startAxis);
    f.Field("constraint", &GridLayoutGroup::_constraint);
    f.Field("constraintCount", &GridLayoutGroup::_constraintCount);
}

// The names are tied to the values one by one, so a new enum value needs its own line here.
void Describe(EnumValues<GridLayoutGroup::Corner>& values) {
    values.Value("UpperLeft", GridLayoutGroup::Corner::UpperLeft)
        .Value("UpperRight", GridLayoutGroup::Corner::UpperRight)
        .Value("LowerLeft", GridLayoutGroup::Corner::LowerLeft)
        .Value("LowerRight", GridLayoutGroup::Corner::LowerRight);
}
void Describe(EnumValues<GridLayoutGroup::Axis>& values) {
    values.Value("Horizontal", GridLayoutGroup::Axis::Horizontal)
        .Value("Vertical", GridLayoutGroup::Axis::Vertical);
}
void Describe(EnumValues<GridLayoutGroup::Constraint>& values) {
    values.Value("Flexible", GridLayoutGroup::Constraint::Flexible)
        .Value("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount)
        .Value("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);
}

}  // namespace engine
