/*
 * Checks RectTransform through the world corners and sizes it reports, on objects built under the
 * fixture's canvas. That canvas spans 1080 x 1920 with its lower-left corner at the world origin,
 * so a centred box sits at (540, 960), and the expected values are written as offsets from there.
 * The tests cover anchoring, stretching, parent resizing, rotation with scale, and offsets.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/core/layer_mask.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

// The tolerance absorbs float rounding from the transform maths; exact comparison is kept for
// values that are simple sums.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

using RectTransformTest = UiTest;

TEST_F(RectTransformTest, RootCanvasSpansTheScreenOnTheUiLayer) {
    RectTransform& rect = *RectTransform::Of(canvas);
    EXPECT_EQ(canvas.layer(), LayerMask::NameToLayer("UI"));
    const auto corners = rect.GetWorldCorners();
    ExpectNear(corners[0], {0, 0, 0});
    ExpectNear(corners[1], {0, 1920, 0});
    ExpectNear(corners[2], {1080, 1920, 0});
    ExpectNear(corners[3], {1080, 0, 0});

    // A new screen size is taken up the next time anything measures the screen.
    Screen::SetResolution(720, 1280);
    Canvas::FitCanvasesToScreen();
    ExpectNear(rect.GetWorldCorners()[2], {720, 1280, 0});
}

TEST_F(RectTransformTest, AnchoredPositionIsMeasuredFromTheAnchorsAndMovesTheTransform) {
    GameObject& box = Box("Box", canvas, {200, 100});
    RectTransform& rect = *RectTransform::Of(box);
    // Anchored to the top-left corner of the canvas, pivot at its own top-left.
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    rect.SetAnchoredPosition({10, -20});
    // The reference point is the canvas's top-left corner (0, 1920), so (10, -20) lands at (10,
    // 1900). The pivot is the box's top edge, which puts the bottom 100 lower, at 1800.
    ExpectNear(box.transform().position(), {10, 1900, 0});
    ExpectNear(rect.GetWorldCorners()[0], {10, 1800, 0});

    // A tween or code moving the Transform is read back through the anchored position.
    box.transform().SetLocalPosition(box.transform().localPosition() + Vector3(5, 5, 0));
    EXPECT_EQ(rect.anchoredPosition(), Vector2(15, -15));
}

TEST_F(RectTransformTest, StretchedAnchorsFollowTheParentsSize) {
    GameObject& panel = Box("Panel", canvas, {600, 400});
    GameObject& fill = Box("Fill", panel, {0, 0});
    RectTransform& rect = *RectTransform::Of(fill);
    rect.SetAnchors({0, 0}, {1, 1});
    // With anchors spanning the parent, a negative sizeDelta is an inset: 600 - 20 = 580 and 400 -
    // 20 = 380.
    rect.SetSizeDelta({-20, -20});
    EXPECT_EQ(rect.rect().size(), Vector2(580, 380));

    // The parent grows: the stretched child grows with it and keeps its anchored position.
    RectTransform::Of(panel)->SetSizeDelta({800, 400});
    EXPECT_EQ(rect.rect().size(), Vector2(780, 380));
    EXPECT_EQ(rect.anchoredPosition(), Vector2(0, 0));
    const Rect world = rect.WorldRect();
    // The panel, now 800 wide, starts at 540 - 400 = 140. The child's missing 20 is split evenly
    // by its centre pivot, so it starts 10 further in, at 150.
    EXPECT_NEAR(world.xMin(), 540 - 400 + 10, 1e-3f);
}

TEST_F(RectTransformTest, ParentResizeKeepsCornerAnchoredChildrenAtTheirCorners) {
    GameObject& panel = Box("Panel", canvas, {600, 400});
    GameObject& badge = Box("Badge", panel, {50, 50});
    RectTransform& rect = *RectTransform::Of(badge);
    rect.SetAnchors({1, 1}, {1, 1});
    // Half of the 50 x 50 badge is 25, so (-25, -25) from the panel's corner makes both top-right
    // corners coincide. The panel then grows by 200 each way about its centre, moving that corner
    // by 100.
    rect.SetAnchoredPosition({-25, -25});
    const Vector3 before = rect.GetWorldCorners()[2];
    RectTransform::Of(panel)->SetSizeDelta({800, 600});
    const Vector3 after = rect.GetWorldCorners()[2];
    // The badge's top-right corner stays on the panel's top-right corner.
    ExpectNear(after - before, {100, 100, 0});
    EXPECT_EQ(rect.anchoredPosition(), Vector2(-25, -25));
}

TEST_F(RectTransformTest, RotationAboutZAndScaleShapeTheWorldCorners) {
    GameObject& box = Box("Spinner", canvas, {100, 50});
    RectTransform& rect = *RectTransform::Of(box);
    rect.SetLocalRotationZ(90);
    EXPECT_NEAR(rect.localRotationZ(), 90, 1e-3f);
    const auto corners = rect.GetWorldCorners();
    // A quarter turn counter-clockwise: the local bottom-left (-50, -25) lands at (25, -50).
    ExpectNear(corners[0], Vector3(540 + 25, 960 - 50, 0));
    rect.SetLocalRotationZ(0);
    rect.SetLocalScale({2, 2, 1});
    // Scale 2 doubles the half extents from 50 and 25 to 100 and 50.
    ExpectNear(rect.GetWorldCorners()[2], Vector3(540 + 100, 960 + 50, 0));
    // An offset of 90 lies inside only because of the scale, as the unscaled half width is 50; 110
    // lies beyond the scaled 100.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsWorldPoint(rect, {540 + 90, 960 + 40}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsWorldPoint(rect, {540 + 110, 960}));
}

TEST_F(RectTransformTest, OffsetsAndSizeWithCurrentAnchors) {
    GameObject& panel = Box("Panel", canvas, {600, 400});
    GameObject& bar = Box("Bar", panel, {0, 0});
    RectTransform& rect = *RectTransform::Of(bar);
    // Stretched along the panel's bottom edge: the width follows the panel, while the height is
    // sizeDelta.y alone.
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
    // Passing the current y back makes the change zero on that axis, so only the left edge moves;
    // the next call does the same for the right one.
    rect.SetOffsetMin({10, rect.offsetMin().y});
    rect.SetOffsetMax({-10, rect.offsetMax().y});
    // The two insets of 10 leave 600 - 20 = 580, and the height of 40 set earlier is unaffected.
    EXPECT_EQ(rect.rect().size(), Vector2(580, 40));
    const Rect world = rect.WorldRect();
    EXPECT_NEAR(world.xMin(), 540 - 300 + 10, 1e-3f);
    EXPECT_NEAR(world.yMin(), 960 - 200, 1e-3f);
}

}  // namespace
}  // namespace engine
