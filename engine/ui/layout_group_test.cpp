/*
 * Checks the sizes and positions that layout groups, the size fitter and the aspect ratio fitter
 * give to boxes on a test canvas. The group and grid tests put components and children on one
 * shared content object, run a pass on it directly or by letting a frame end, and then read the
 * rectangles back. Expected positions are world coordinates with y growing upwards: the content's
 * top edge lies at 1920 and its centre at x 540, so a 600 wide content starts at x 240.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ratio_fitter.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

class LayoutTest : public UiTest {
  protected:
    // A content rectangle anchored to the top of the canvas, as a scroll list's content is.
    GameObject& content = Box("Content", canvas, {600, 0});
    // Must stay declared after content: members are initialised in declaration order, and this one
    // looks up the rectangle of that object.
    RectTransform& contentRect = *RectTransform::Of(content);

    void SetUp() override {
        // With anchors and pivot on the top edge, a change of height moves only the bottom edge,
        // so the expected tops of the children don't depend on the content's final height.
        contentRect.SetAnchors({0.5f, 1}, {0.5f, 1});
        contentRect.SetPivot({0.5f, 1});
        contentRect.SetAnchoredPosition({0, 0});
    }

    // The group tests count on the order of these calls being the order in which the children are
    // laid out.
    RectTransform& Child(const std::string& name, Vector2 size) {
        return *RectTransform::Of(Box(name, content, size));
    }
    static float Top(const RectTransform& r) { return r.WorldRect().yMax(); }
    static float Left(const RectTransform& r) { return r.WorldRect().xMin(); }
};

TEST_F(LayoutTest, VerticalGroupWithFitterSumsChildrenSpacingAndPadding) {
    auto& group = content.AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom, so the first child starts 10 from the left edge and
    // 30 below the top.
    group.SetPadding({10, 20, 30, 40});
    group.SetSpacing(15);
    auto& fitter = content.AddComponent<ContentSizeFitter>();
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    RectTransform& a = Child("A", {200, 100});
    RectTransform& b = Child("B", {200, 150});
    RectTransform& c = Child("C", {200, 50});

    LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);

    // 30 top + 100 + 15 + 150 + 15 + 50 + 40 bottom.
    EXPECT_FLOAT_EQ(contentRect.rect().height, 400);
    // Each top is the one before less that child's height and the spacing: 1890, then 1890 - 100 -
    // 15 = 1775, then 1775 - 150 - 15 = 1610.
    EXPECT_FLOAT_EQ(Top(a), 1920 - 30);
    EXPECT_FLOAT_EQ(Top(b), 1920 - 30 - 100 - 15);
    EXPECT_FLOAT_EQ(Top(c), 1920 - 30 - 100 - 15 - 150 - 15);
    // Upper-left alignment without child control: each child at the left padding.
    EXPECT_FLOAT_EQ(Left(a), 540 - 300 + 10);
}

TEST_F(LayoutTest, LayoutRunsAtTheEndOfTheFrameWhenChildrenChange) {
    content.AddComponent<VerticalLayoutGroup>();
    content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Child("A", {100, 100});
    Frames();
    EXPECT_FLOAT_EQ(contentRect.rect().height, 100);

    // Adding a child leaves the old height in place until the next pass, which then gives 100 + 60
    // = 160 as spacing and padding are zero.
    GameObject& second = Box("B", content, {100, 60});
    EXPECT_FLOAT_EQ(contentRect.rect().height, 100) << "nothing moves before the layout pass";
    Frames();
    EXPECT_FLOAT_EQ(contentRect.rect().height, 160);

    second.SetActive(false);
    // Brings the layout up to date without waiting for a frame to end; the hidden child no longer
    // counts, so the height falls back to 100.
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(contentRect.rect().height, 100);

    // Reordering is noticed without any call: the first child moves below.
    second.SetActive(true);
    second.transform().SetSiblingIndex(0);
    Frames();
    EXPECT_FLOAT_EQ(Top(*RectTransform::Of(second)), 1920);
}

TEST_F(LayoutTest, ControlledChildrenShareSurplusByFlexibleSize) {
    contentRect.SetSizeDelta({600, 100});
    auto& group = content.AddComponent<HorizontalLayoutGroup>();
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    // Force-expand would count every child as flexible, and Fixed would then take a share of the
    // surplus instead of staying at its preferred 100.
    group.SetChildForceExpandWidth(false);
    group.SetSpacing(0);
    RectTransform& fixed = Child("Fixed", {0, 0});
    auto& fixedElement = fixed.gameObject().AddComponent<LayoutElement>();
    fixedElement.SetPreferredWidth(100);
    RectTransform& one = Child("One", {0, 0});
    one.gameObject().AddComponent<LayoutElement>().SetFlexibleWidth(1);
    RectTransform& three = Child("Three", {0, 0});
    three.gameObject().AddComponent<LayoutElement>().SetFlexibleWidth(3);

    LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);

    // Of the 600 available, 100 goes to Fixed and the remaining 500 is split 1 to 3, giving 125
    // and 375. Three therefore starts 100 + 125 = 225 from the left edge.
    EXPECT_FLOAT_EQ(fixed.rect().width, 100);
    EXPECT_FLOAT_EQ(one.rect().width, 125);
    EXPECT_FLOAT_EQ(three.rect().width, 375);
    EXPECT_FLOAT_EQ(Left(three), 540 - 300 + 225);
    // Across the axis a controlled child takes the full height.
    EXPECT_FLOAT_EQ(one.rect().height, 100);
}

TEST_F(LayoutTest, LayoutElementOverridesWhatALabelMeasures) {
    auto& group = content.AddComponent<VerticalLayoutGroup>();
    // Height control makes the group use the label's measured height; without it the label would
    // keep its own 10.
    group.SetChildControlHeight(true);
    group.SetChildForceExpandHeight(false);
    content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Text& label = Label("Line", content, "ab\ncd", {400, 10});
    label.SetFontSize(20);
    LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);
    // Two lines: 20 + 1.2 * 20.
    EXPECT_FLOAT_EQ(contentRect.rect().height, 44);

    // The element sits on the same object as the label, so both report a height, and the explicit
    // 80 has to win over the measured 44.
    label.gameObject().AddComponent<LayoutElement>().SetPreferredHeight(80);
    LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);
    EXPECT_FLOAT_EQ(contentRect.rect().height, 80);
}

TEST_F(LayoutTest, GridPlacesCellsRowByRowFromTheStartCorner) {
    contentRect.SetSizeDelta({330, 0});
    auto& grid = content.AddComponent<GridLayoutGroup>();
    grid.SetCellSize({100, 50});
    grid.SetSpacing({15, 10});
    content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(&Child("Cell" + std::to_string(i), {10, 10}));

    LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);

    // Three columns fit in 330 (3 * 100 + 2 * 15); two rows.
    EXPECT_FLOAT_EQ(contentRect.rect().height, 110);
    // Cells take the grid's cell size whatever size the child had, here 10 by 10.
    EXPECT_EQ(cells[4]->rect().size(), Vector2(100, 50));
    // A column step is 100 + 15 = 115 and a row step is 50 + 10 = 60. With three columns, cell 3
    // opens the second row, straight below cell 0.
    EXPECT_FLOAT_EQ(Left(*cells[1]) - Left(*cells[0]), 115);
    EXPECT_FLOAT_EQ(Left(*cells[3]), Left(*cells[0]));
    EXPECT_FLOAT_EQ(Top(*cells[0]) - Top(*cells[3]), 60);

    // Starting from the right, the first row fills leftwards, so cell 0 ends up to the right of
    // cell 2.
    grid.SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);
    EXPECT_GT(Left(*cells[0]), Left(*cells[2]));
}

TEST_F(LayoutTest, AspectRatioFitterDerivesOneSideOrFitsTheParent) {
    GameObject& picture = Box("Picture", canvas, {400, 100});
    auto& fitter = picture.AddComponent<AspectRatioFitter>();
    // The width of 400 is kept and the height follows from it, 400 / 2 = 200. The sizes in this
    // test are read straight after the setters, with no layout pass in between.
    fitter.SetAspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    fitter.SetAspectRatio(2);
    EXPECT_EQ(RectTransform::Of(picture)->rect().size(), Vector2(400, 200));

    GameObject& frame = Box("Frame", canvas, {300, 300});
    GameObject& inner = Box("Inner", frame, {10, 10});
    auto& fit = inner.AddComponent<AspectRatioFitter>();
    fit.SetAspectRatio(1.5f);
    // The largest 1.5 shape inside 300 by 300 is limited by the width: 300 by 300 / 1.5 = 200.
    fit.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    EXPECT_EQ(RectTransform::Of(inner)->rect().size(), Vector2(300, 200));
    // Covering the parent is limited by the height instead: 300 * 1.5 = 450 wide, overflowing at
    // the sides.
    fit.SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    EXPECT_EQ(RectTransform::Of(inner)->rect().size(), Vector2(450, 300));
}

}  // namespace
}  // namespace engine
