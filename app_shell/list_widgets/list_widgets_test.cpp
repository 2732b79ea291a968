// The pull-to-refresh list and the paging gallery, built from one scene document and dragged and
// flung through the interface driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"
#include "app_shell/list_widgets/scroll_snap.h"
#include "engine/core/log.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_driver.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

// Builds one gallery page as scene text. The x position 500 + 1000 * i is the page's centre
// measured from the left edge of the strip, so page 2 sits at 2500.
std::string Page(int i, bool active) {
    const std::string n = std::to_string(i);
    return R"({"id": "page)" + n + R"(", "name": "Page)" + n + R"(", "active": )" +
           (active ? "true" : "false") +
           R"(, "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
             "sizeDelta": [1000, 600], "anchoredPosition": [)" +
           std::to_string(500 + 1000 * i) + R"(, 0]}}, {"type": "Image"}]})";
}

// A vertical list of 2000 units in a 1000-unit viewport that follows the finger exactly (no
// elasticity, no inertia), and a gallery of three 1000-unit pages (a fourth one hidden) in a
// 1000-unit viewport.
std::string ListsDocument() {
    // The list's content hangs from the top edge of its viewport, so its y is 0 at rest, negative
    // when pulled down and positive when scrolled further into the list. The pages' strip is
    // anchored by its left edge.
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [
        {"id": "list", "name": "List",
         "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 1000], "anchoredPosition": [0, 300]}},
                        {"type": "Image"},
                        {"type": "ScrollRect", "fields": {"content": "content", "viewport": "list", "horizontal": false,
                                                          "movementType": "Unrestricted", "inertia": false}},
                        {"type": "PullToRefreshScrollView", "fields": {"scrollRect": {"object": "list", "type": "ScrollRect"},
                                                                       "contentTransform": "content"}}],
         "children": [{"id": "content", "name": "Content",
           "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                               "sizeDelta": [0, 2000], "anchoredPosition": [0, 0]}}]}]},
        {"id": "gallery", "name": "Gallery",
         "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 600], "anchoredPosition": [0, -600]}},
                        {"type": "Image"},
                        {"type": "ScrollRect", "fields": {"content": "pages", "viewport": "gallery", "vertical": false,
                                                          "movementType": "Unrestricted"}},
                        {"type": "ScrollSnap", "fields": {"contentPanel": "pages"}}],
         "children": [{"id": "pages", "name": "Pages",
           "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                                               "sizeDelta": [3000, 600], "anchoredPosition": [0, 0]}}],
           "children": [)" +
           Page(0, true) + "," + Page(1, true) + "," + Page(2, true) + "," + Page(3, false) + R"(]}]}]}]})";
}

// Builds the scene anew for each test and records what the widgets raise: `refreshes` counts the
// list's refreshes, `changes` keeps the gallery's page numbers in the order they came.
class ListWidgetsTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(ListsDocument()), "Lists");
        // A frame passes before the tests touch anything, so that the list's Start can store the
        // rest position and subscribe to the scroll view.
        Step();
        pull = canvas->transform().Find("List")->gameObject().GetComponent<PullToRefreshScrollView>();
        content = engine::RectTransform::Of(canvas->transform().Find("List/Content")->gameObject());
        snap = canvas->transform().Find("Gallery")->gameObject().GetComponent<ScrollSnap>();
        pages = &canvas->transform().Find("Gallery/Pages")->gameObject().transform();
        pull->OnPullRefresh.AddListener([this] { ++refreshes; });
        snap->PageChanged.AddListener([this](int page) { changes.push_back(page); });
    }

    void RestAtTop() {
        content->SetAnchoredPosition({0, 0});
        // The list learns that it is at the top from the scroll view's value event, so the new
        // position needs frames to be reported before the next drag begins.
        Step(2);
    }
    float ContentY() const { return content->anchoredPosition().y; }
    // Measured from the gallery's centre: the strip's left edge lies at -500 when page 0 is
    // centred, and 1000 lower for each further page.
    float PagesX() const { return pages->localPosition().x; }

    engine::GameObject* canvas = nullptr;
    PullToRefreshScrollView* pull = nullptr;
    engine::RectTransform* content = nullptr;
    ScrollSnap* snap = nullptr;
    engine::Transform* pages = nullptr;
    int refreshes = 0;
    std::vector<int> changes;
};

TEST_F(ListWidgetsTest, OnlyAPullOfTheThresholdFromTheTopRefreshes) {
    struct Case {
        const char* why;
        float startY;  // the content's position when the finger goes down
        float pull;
        float measured;  // the pull the list saw
        int refreshes;
    };
    // In the last case the content starts 20 units into the list, so the drag never counts as a
    // pull. The measured distance stays 0 although the finger travels 200.
    for (const Case& c : {Case{"one unit short", 0, 79, 79, 0}, Case{"exactly the threshold", 0, 80, 80, 1},
                          Case{"begun below the top", 20, 200, 0, 0}}) {
        SCOPED_TRACE(c.why);
        refreshes = 0;
        content->SetAnchoredPosition({0, c.startY});
        Step(2);
        ASSERT_TRUE(engine::UiDriver::DragBy("Canvas/List", {0, -c.pull}));
        // Checked only where no refresh ran, since completing one sets the distance back to 0.
        if (c.refreshes == 0) {
            EXPECT_NEAR(pull->currentPullDistance, c.measured, 0.01f);
        }
        EXPECT_EQ(refreshes, c.refreshes);
        // A pull that falls short leaves its distance behind, 79 after the first case, and would
        // spoil the reading of a later case that measures nothing.
        pull->currentPullDistance = 0;
        ASSERT_TRUE(RunUntil([&] { return !pull->isRefreshing; }));
        // Lets the 0.3 s return finish, as it would otherwise keep moving the content while it is
        // being reset.
        Advance(0.5);
        RestAtTop();
    }
}

TEST_F(ListWidgetsTest, ARefreshRunsHalfASecondOnceThenEasesBackToRest) {
    // 120 is beyond the threshold of 80, but the content is held at the threshold and not at the
    // distance pulled.
    ASSERT_TRUE(engine::UiDriver::DragBy("Canvas/List", {0, -120}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(log().Contains("Refresh triggered!"));
    EXPECT_FLOAT_EQ(ContentY(), 80.0f) << "held above the rest position by the threshold";

    // Neither another pull nor the scene's refresh button adds one while it runs.
    Advance(0.2);
    // The scroll view still moves the content during a refresh; only the counting of a pull is
    // refused.
    ASSERT_TRUE(engine::UiDriver::DragBy("Canvas/List", {0, -200}));
    pull->ManualRefresh();
    pull->TriggerRefresh();
    EXPECT_EQ(refreshes, 1);
    // Undoes that drag, so the return starts from the held position and the numbers below hold.
    content->SetAnchoredPosition({0, 80});

    ASSERT_TRUE(RunUntil([&] { return !pull->isRefreshing; }));
    EXPECT_TRUE(log().Contains("Refresh completed!"));
    EXPECT_EQ(pull->currentPullDistance, 0.0f);
    // The return: smoothstep over 0.3 s from the held position, ending exactly at rest.
    EXPECT_FLOAT_EQ(ContentY(), 80.0f);
    Step(15);
    // Halfway through, t = 0.5 gives 0.25 * (3 - 1) = 0.5, so half of the 80 units are left.
    EXPECT_NEAR(ContentY(), 40.0f, 0.5f);
    Step(15);
    // Compared exactly, because the last step sets the rest position itself rather than a rounded
    // sum.
    EXPECT_EQ(ContentY(), 0.0f);
}

TEST_F(ListWidgetsTest, ARefreshWithoutSubscribersStillRunsAndReturns) {
    // The end of a refresh hangs on its own timer and not on an answer from a subscriber.
    pull->OnPullRefresh.RemoveAllListeners();
    pull->ManualRefresh();
    EXPECT_TRUE(pull->isRefreshing);
    // The checks bracket the half second: still running at 0.45 s, over at 0.55 s. Another 0.4 s
    // covers the 0.3 s return.
    Advance(0.45);
    EXPECT_TRUE(pull->isRefreshing);
    Advance(0.1);
    EXPECT_FALSE(pull->isRefreshing);
    Advance(0.4);
    EXPECT_EQ(ContentY(), 0.0f);
}

TEST_F(ListWidgetsTest, PagesAreTheActiveChildrenAndEveryJumpIsClamped) {
    // The document holds four pages; the hidden one is not counted.
    EXPECT_EQ(snap->PageCount(), 3);

    snap->Refresh(2);
    EXPECT_EQ(snap->CurrentPage, 2);
    // Refresh moves the strip at once, with no frame in between, whereas SnapToPage below is given
    // time to arrive.
    EXPECT_FLOAT_EQ(PagesX(), -2500.0f);
    Step(2);
    EXPECT_TRUE(changes.empty()) << "a refresh raises no page change";

    // A page below the range becomes page 0, just as 7 becomes the last page further down.
    snap->Refresh(-1);
    EXPECT_EQ(snap->CurrentPage, 0);
    EXPECT_FLOAT_EQ(PagesX(), -500.0f);

    snap->SnapToPage(7);
    Advance(0.2);
    EXPECT_FLOAT_EQ(PagesX(), -2500.0f) << "page 7 of three is page 2";
    EXPECT_EQ(snap->CurrentPage, 2);

    // Halfway between the centres of pages 0 and 1 the lower page is the nearest.
    pages->SetLocalPosition({-1000, pages->localPosition().y, 0});
    EXPECT_EQ(snap->FindNearestPage(), 0);
    pages->SetLocalPosition({-1001, pages->localPosition().y, 0});
    EXPECT_EQ(snap->FindNearestPage(), 1);
}

TEST_F(ListWidgetsTest, AFlingReportsEachPageOnTheWayThenSnapsOnceSlow) {
    snap->Refresh(0);
    // A negative x throws the strip to the left, towards the higher pages.
    ASSERT_TRUE(engine::UiDriver::Fling("Canvas/Gallery", {-3800, 0}));
    auto* list = canvas->transform().Find("Gallery")->gameObject().GetComponent<engine::ScrollRect>();
    ASSERT_TRUE(RunUntil([&] { return list->velocity().magnitude() < 200.0f; }));
    // Page 1 has to be reported although the strip only passes it.
    EXPECT_EQ(changes, (std::vector<int>{1, 2})) << "raised while the list still moved";

    Advance(0.3);
    EXPECT_FLOAT_EQ(PagesX(), -2500.0f);
    EXPECT_EQ(snap->CurrentPage, 2);
    // Checked again after the snap: arriving at page 2 must not report it a second time.
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace lab
