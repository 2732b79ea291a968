/*
 * Checks a vertical list view on a live canvas: its normalized positions, flings, spring-back,
 * change events and the hiding of rows outside the viewport. The fixture builds the list and
 * settles its layout; the tests then move the content directly, through the scroll view or through
 * UiDriver, and step frames so that LateUpdate can act. The expected numbers follow from the 1500
 * units of hidden length.
 */
#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

// Sees the drag events of the scroll view it sits beside.
class DragWatcher final : public Component,
                          public IBeginDragHandler,
                          public IDragHandler,
                          public IEndDragHandler {
  public:
    std::vector<std::string> seen;
    void OnBeginDrag(PointerEventData&) override { seen.push_back("begin"); }
    // Folds a run of drag events into one entry, so the expected sequence does not depend on how
    // many moves the driver sends.
    void OnDrag(PointerEventData&) override {
        if (seen.empty() || seen.back() != "drag") seen.push_back("drag");
    }
    void OnEndDrag(PointerEventData&) override { seen.push_back("end"); }
};

class ScrollRectTest : public UiTest {
  protected:
    // A 600 x 1000 list view whose content holds ten 250-high rows (2500 high: 1500 hidden).
    GameObject& view = Box("List", canvas, {600, 1000});
    // Member order matters from here on: each initializer uses objects made by the ones above it.
    GameObject& viewport = Box("Viewport", view, {0, 0});
    GameObject& content = Box("Content", viewport, {600, 0});
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    RectTransform& contentRect = *RectTransform::Of(content);

    void SetUp() override {
        view.AddComponent<Image>();
        RectTransform::Of(viewport)->SetAnchors({0, 0}, {1, 1});
        // Anchored and pivoted at the top, the content has y = 0 at the top of the list and y =
        // 1500 at its end.
        contentRect.SetAnchors({0, 1}, {1, 1});
        contentRect.SetPivot({0.5f, 1});
        contentRect.SetSizeDelta({0, 0});
        contentRect.SetAnchoredPosition({0, 0});
        content.AddComponent<VerticalLayoutGroup>();
        content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < 10; ++i) Box("Row" + std::to_string(i), content, {600, 250});
        scroll.SetContent(&contentRect);
        scroll.SetViewport(RectTransform::Of(viewport));
        scroll.SetHorizontal(false);
        Canvas::ForceUpdateCanvases();
    }
};

// The vertical position is 1 - y / 1500, so y = 750 reads 0.5 and setting 0.8 gives y = 0.2 * 1500
// = 300.
TEST_F(ScrollRectTest, NormalizedPositionFollowsTheContentBothWays) {
    EXPECT_FLOAT_EQ(contentRect.rect().height, 2500);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1) << "top of the list";

    contentRect.SetAnchoredPosition({0, 750});
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.5f);
    contentRect.SetAnchoredPosition({0, 1500});
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);

    scroll.SetVerticalNormalizedPosition(0.8f);
    EXPECT_NEAR(contentRect.anchoredPosition().y, 300, 1e-3f);
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(contentRect.anchoredPosition().y, 1500, 1e-3f);
}

TEST_F(ScrollRectTest, AValueListenerMayDestroyTheListAtOnce) {
    // Lets a first LateUpdate take its snapshot; without one the move below would only be recorded
    // and the listener would not run.
    Frames();
    Ref<GameObject> alive(view);
    scroll.onValueChanged.AddListener([alive](Vector2) {
        if (GameObject* o = alive.Get()) Object::DestroyImmediate(*o);
    });
    contentRect.SetAnchoredPosition({0, 750});
    Frames(2);
    EXPECT_FALSE(alive.IsAlive());
}

TEST_F(ScrollRectTest, FlingDeceleratesAndStopsInBoundedTime) {
    std::vector<Vector2> changes;
    scroll.onValueChanged.AddListener([&](Vector2 p) { changes.push_back(p); });
    ASSERT_TRUE(UiDriver::Fling("Canvas/List", {0, 1200}));

    Frames();
    const float firstSpeed = scroll.velocity().y;
    EXPECT_GT(firstSpeed, 0);
    EXPECT_LT(firstSpeed, 1200);
    Frames(50);
    EXPECT_LT(scroll.velocity().y, firstSpeed) << "slower after half a second";

    // 1200 * 0.135^t < 1 after t = ln(1200) / ln(1 / 0.135), about 3.5 s.
    EXPECT_TRUE(Runtime::Get().RunUntil([&] { return scroll.velocity() == Vector2::zero(); }, 5.0));
    // Decay from 1200 covers about 1200 / ln(1 / 0.135), or 600 units, so the fling ends well
    // inside the 1500 hidden and no edge takes part in stopping it.
    const float stopped = contentRect.anchoredPosition().y;
    Frames(20);
    EXPECT_EQ(contentRect.anchoredPosition().y, stopped);
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 1500);
    ASSERT_FALSE(changes.empty());
    // The last reported value has to match the resting place, so the final small movements must
    // raise the event too.
    EXPECT_NEAR(changes.back().y, 1 - stopped / 1500, 1e-4f);
}

TEST_F(ScrollRectTest, DraggingPastTheTopSpringsBackAndSameObjectComponentsSeeTheDrag) {
    DragWatcher& watcher = view.AddComponent<DragWatcher>();
    ASSERT_TRUE(UiDriver::DragBy("Canvas/List", {0, -300}));
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"begin", "drag", "end"}));
    const float pulled = contentRect.anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -300) << "rubber-band resistance past the edge";

    // The velocity can be compared exactly because speeds under 1 are set to zero; the position
    // only comes near the edge, hence the tolerance.
    Frames(100);
    EXPECT_NEAR(contentRect.anchoredPosition().y, 0, 0.5f);
    EXPECT_EQ(scroll.velocity(), Vector2::zero());
}

TEST_F(ScrollRectTest, StopMovementHaltsAFling) {
    scroll.SetVelocity({0, 2000});
    Frames(5);
    scroll.StopMovement();
    const float at = contentRect.anchoredPosition().y;
    // At rest and within bounds, LateUpdate skips its motion branch, so the position must stay
    // exactly equal.
    Frames(5);
    EXPECT_EQ(contentRect.anchoredPosition().y, at);
}

TEST_F(ScrollRectTest, RowsOutsideTheViewportAreNeitherShownNorTappable) {
    // Row 5 lies below the viewport, still on the screen.
    GameObject& row = content.transform().Find("Row5")->gameObject();
    Button& open = MakeButton("Open", row, "باز کن");
    EXPECT_EQ(UiDriver::Click(open.gameObject()).reason,
              "Canvas/List/Viewport/Content/Row5/Open is outside the scroll view that shows it");
    EXPECT_EQ(UiDriver::FindByText("باز کن"), nullptr);

    // Row 5 spans 1250 to 1500 below the content's top. At 0.5 the list has scrolled by 750 and
    // shows 750 to 1750, so the whole row is in view.
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_TRUE(UiDriver::Click("باز کن"));
}

}  // namespace
}  // namespace engine
