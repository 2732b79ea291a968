// Both achievements pages on a canvas of their own (bar, badge rows, record tiles and the pull list
// from their templates), against the stand-in's badges, records and pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "menus/achievements/achievement_page.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "standin/achievement_routes.h"

namespace lab {
namespace {

// "<prefix><i>", built by appending: GCC 12's release optimiser misreads a literal + std::to_string
// as an overlapping copy and warns.
std::string Numbered(const char* prefix, int i) {
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

using testing::Tap;

using standin::ScriptedReply;

// The smallest scene the page template can be placed in: one object on the UI layer with a
// RectTransform and a Canvas.
constexpr const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}]}]})";

// One entry of the "/badges" reply. The id doubles as the display name; the category decides the
// row and the course decides which filter keeps the badge.
nlohmann::json BadgeJson(const std::string& id, const std::string& category, const std::string& course,
                         const std::string& picture) {
    return {{"id", id},
            {"displayName", id},
            {"category", category},
            {"courseName", course},
            {"imageUrl", picture}};
}

// One entry of the "/user-records" reply, with ids "r0", "r1" and so on, all in the same course.
nlohmann::json RecordJson(int i, const std::string& picture) {
    return {{"id", Numbered("r", i)},
            {"displayName", Numbered("r", i)},
            {"courseName", "فیزیک"},
            {"imageUrl", picture}};
}

// The page template of each menu scene.
struct Twin {
    // Names the scene the canvas is instantiated as, and labels the twin in failure traces.
    const char* type;
    const char* page;
};
const Twin kSchool{"Achievement", "templates/menus/AchievementPage"};
const Twin kConsumer{"B2C.Navigation.Page.Achievement", "templates/menus/AchievementPageB2C"};

class AchievementPageTest : public testing::AchievementTest {
  protected:
    // Puts the page template under a fresh canvas and runs one frame before a test drives it.
    // PreLoadPage is left to the test, so no fetch has been asked for yet.
    AchievementPageBase& Build(const Twin& twin) {
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(kCanvas), twin.type);
        auto& page = engine::Templates::Instantiate(twin.page, &canvas->transform());
        Step();
        return *page.GetComponent<AchievementPageBase>();
    }
    // A preparation, run until its rows and records are in.
    void Prepare(AchievementPageBase& page, std::size_t rows) {
        page.PreLoadPage();
        // On a repeat visit the rows and tiles of the visit before can already satisfy this; the
        // tests then advance time to let the new build finish.
        ASSERT_TRUE(RunUntil([&] { return ShownRows(page).size() == rows && !page._singleRecords.empty(); }));
    }
    // Gives each visible row as "header:count", where the count is the badges the current filter
    // leaves active, such as "گنجه:1". Hidden rows are skipped, so reuse does not disturb the
    // comparison.
    static std::vector<std::string> ShownRows(const AchievementPageBase& page) {
        std::vector<std::string> shown;
        for (const auto& row : page._rowAchievements)
            if (row->gameObject().activeSelf())
                shown.push_back(row->header->text() + ":" +
                                std::to_string(row->GetNumberAchievementsActivate()));
        return shown;
    }
    // Lists the record ids of the visible tiles in list order, read from the record each tile was
    // last set up with.
    static std::vector<std::string> ShownRecords(const AchievementPageBase& page) {
        std::vector<std::string> shown;
        for (const auto& tile : page._singleRecords)
            if (tile->gameObject().activeSelf()) shown.push_back(tile->_userRecord->id);
        return shown;
    }
    std::size_t Buttons() { return canvas->transform().Find("AchievementPage/Bar")->childCount(); }

    engine::GameObject* canvas = nullptr;
};

// The school bar asks for filters before the badges are fetched, so its first visit finds only
// "همه" and its second finds the two courses as well. The consumer bar asks after the fetches and
// has all three buttons from the start.
TEST_F(AchievementPageTest,
       TheSchoolBarShowsTheCoursesKnownBeforeThePreparationTheConsumerBarTheFetchedOnes) {
    struct Case {
        Twin twin;
        std::size_t firstVisit;
        std::size_t secondVisit;
    };
    // Before any catalogue is known the client's filters are "همه" alone.
    for (const Case& c : {Case{kSchool, 1, 3}, Case{kConsumer, 3, 3}}) {
        SCOPED_TRACE(c.twin.type);
        AchievementPageBase& page = Build(c.twin);
        Prepare(page, 3);
        Advance(3.0);
        EXPECT_EQ(Buttons(), c.firstVisit);
        EXPECT_EQ(page._currentFilter->id, "all");
        Prepare(page, 3);
        Advance(3.0);
        EXPECT_EQ(Buttons(), c.secondVisit);
        EXPECT_EQ(page._currentFilter->id, "all");
        engine::Object::Destroy(*canvas);
        // The next twin needs a true first visit, so the stored catalogue goes and a new service
        // replaces the one that has already seen it.
        dataManager->RemoveValue<OfflineAllAchievement>();
        ServiceLocator::UnRegister<AchievementService>();
        AchievementServiceInstaller().InstallerService();
        Step();
    }
}

// Prepare returns once the third row shows, so the time is counted from the last row. For the
// school twin the overlay must still be open after 1.95 s and closing after 2.05 s.
TEST_F(AchievementPageTest, TheOverlayClosesTwoSecondsAfterTheLastRowAtSchoolAndAtOnceForConsumers) {
    struct Case {
        Twin twin;
        double closesAfter;
    };
    for (const Case& c : {Case{kSchool, 2.0}, Case{kConsumer, 0.0}}) {
        SCOPED_TRACE(c.twin.type);
        AchievementPageBase& page = Build(c.twin);
        Prepare(page, 3);
        engine::Ref<Popup_LoadingPopup> overlay = page._loadingPopup;
        ASSERT_TRUE(overlay.IsAlive());
        if (c.closesAfter > 0) {
            Advance(c.closesAfter - 0.05);
            EXPECT_FALSE(overlay->isClosing());
            Advance(0.1);
        } else {
            // Even with no extra delay SetupPages waits for the end of the frame after its last
            // row, which this one frame covers.
            Step();
        }
        EXPECT_TRUE(overlay->isClosing());
        engine::Object::Destroy(*canvas);
        Advance(1.0);
    }
}

// The only badge is in the category "رکوردها", which yields no row, so SetupPages takes its empty
// branch. Its wait starts as the first tiles are built, and the checks at 0.95 s and 1.05 s
// bracket the one second.
TEST_F(AchievementPageTest, WithoutACategoryTheOverlayClosesAfterOneSecond) {
    server().Script("GET", "/badges",
                    ScriptedReply::Json(
                        200, {{"badges", {BadgeJson("r", "رکوردها", "فیزیک", Picture())}}, {"total", 1}}));
    AchievementPageBase& page = Build(kConsumer);
    page.PreLoadPage();
    ASSERT_TRUE(RunUntil([&] { return !page._singleRecords.empty(); }));
    engine::Ref<Popup_LoadingPopup> overlay = page._loadingPopup;
    Advance(0.95);
    EXPECT_FALSE(overlay->isClosing());
    Advance(0.1);
    EXPECT_TRUE(overlay->isClosing());
    EXPECT_TRUE(page._rowAchievements.empty());
}

// Four badges in four categories give four rows, and seven records leave an incomplete last group
// of three.
TEST_F(AchievementPageTest, RowsComeOneAFrameAndRecordsThreeAtATime) {
    std::vector<nlohmann::json> badges;
    for (int i = 0; i < 4; ++i)
        badges.push_back(BadgeJson(Numbered("b", i), Numbered("C", i), "فیزیک", Picture()));
    server().Script("GET", "/badges", ScriptedReply::Json(200, {{"badges", badges}, {"total", 4}}));
    std::vector<nlohmann::json> records;
    for (int i = 0; i < 7; ++i) records.push_back(RecordJson(i, Picture()));
    server().Script("GET", "/user-records", ScriptedReply::Json(200, {{"records", records}, {"total", 7}}));

    AchievementPageBase& page = Build(kSchool);
    page.PreLoadPage();
    ASSERT_TRUE(RunUntil([&] { return !page._singleRecords.empty(); }));
    // Both builds start in the frame the records arrive, after its updates: the first wait for the
    // end of the frame ends in that same frame.
    std::vector<std::size_t> rows = {page._rowAchievements.size()};
    std::vector<std::size_t> tiles = {page._singleRecords.size()};
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        rows.push_back(page._rowAchievements.size());
        tiles.push_back(page._singleRecords.size());
    }
    // The first sample already holds two rows, one from the start of the routine and one after the
    // wait that ended in the same frame. Each frame then adds one until all four exist.
    EXPECT_EQ(rows, (std::vector<std::size_t>{2, 3, 4, 4}));
    // Two groups of three give 6 in the first sample; the next frame adds the seventh and the
    // count stays.
    EXPECT_EQ(tiles, (std::vector<std::size_t>{6, 7, 7, 7}));
}

TEST_F(AchievementPageTest, ACourseLeavesOnlyTheRowsWithItsBadgesAndItsRecords) {
    AchievementPageBase& page = Build(kConsumer);
    Prepare(page, 3);
    Advance(1.0);
    // The starting state under "همه", which the bar selects by itself: every row with its full
    // count and every record.
    EXPECT_EQ(ShownRows(page),
              (std::vector<std::string>{"آزمایش‌ها:2", "گنجه:1", "آزمون‌ها:1"}));
    EXPECT_EQ(ShownRecords(page),
              (std::vector<std::string>{"record-physics", "record-chemistry", "record-biology"}));

    struct Case {
        const char* button;
        std::vector<std::string> rows;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // The chemist's badges all sit in one category.
        {"شیمی", {"آزمایش‌ها:1"}, {"record-chemistry"}},
        {"فیزیک", {"آزمایش‌ها:1", "آزمون‌ها:1"}, {"record-physics"}},
        {"همه",
         {"آزمایش‌ها:2", "گنجه:1", "آزمون‌ها:1"},
         {"record-physics", "record-chemistry", "record-biology"}},
    };
    // Each tap starts from what the tap before left. Chemistry hides two rows, physics brings one
    // of them back, and "همه" at the end must restore all rows, counts and records.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Tap(c.button));
        EXPECT_EQ(ShownRows(page), c.rows);
        EXPECT_EQ(ShownRecords(page), c.records);
    }
}

TEST_F(AchievementPageTest, APullReappliesTheChosenCourseAndBeforeAnyChangesNothing) {
    AchievementPageBase& page = Build(kConsumer);
    // No preparation has run, so no filter is stored and the pull must neither build rows nor send
    // a request.
    page.refreshScrollView->ManualRefresh();
    Step(5);
    EXPECT_TRUE(page._rowAchievements.empty());
    EXPECT_EQ(Sent("/badges"), 0u) << "a pull fetches nothing";

    Prepare(page, 3);
    Advance(1.0);
    ASSERT_TRUE(Tap("شیمی"));
    // Undoes the filter by hand, showing every row with all its badges while the page still
    // remembers the chosen course. Only the pull can then bring back the single chemistry row.
    for (const auto& row : page._rowAchievements) {
        row->gameObject().SetActive(true);
        row->FilterAchievements("all");
    }
    Advance(1.0);
    page.refreshScrollView->ManualRefresh();
    Step();
    EXPECT_EQ(ShownRows(page), (std::vector<std::string>{"آزمایش‌ها:1"}));
    // The one request comes from the preparation; neither pull added another.
    EXPECT_EQ(Sent("/badges"), 1u);
}

// The first visit leaves three rows and three tiles; the second gets one badge and one record.
// Rows are hidden before the rebuild, while tiles are only overwritten by position.
TEST_F(AchievementPageTest, AShorterListHidesSurplusRowsAndLeavesSurplusRecordsAsTheyWere) {
    AchievementPageBase& page = Build(kSchool);
    Prepare(page, 3);
    Advance(3.0);
    server().Script("GET", "/badges",
                    ScriptedReply::Json(
                        200, {{"badges", {BadgeJson("only", "تنها", "فیزیک", Picture())}}, {"total", 1}}));
    server().Script("GET", "/user-records",
                    ScriptedReply::Json(200, {{"records", {RecordJson(0, Picture())}}, {"total", 1}}));

    page.PreLoadPage();
    // Waits for the new id in the first tile, because a mere count of tiles would be met at once
    // by those of the first visit.
    ASSERT_TRUE(RunUntil([&] { return page._singleRecords[0]->_userRecord->id == "r0"; }));
    Advance(3.0);
    EXPECT_EQ(page._rowAchievements.size(), 3u) << "reused, never destroyed";
    EXPECT_EQ(ShownRows(page), (std::vector<std::string>{"تنها:1"}));
    ASSERT_EQ(page._singleRecords.size(), 3u);
    EXPECT_EQ(page._singleRecords[1]->_userRecord->id, "record-chemistry");
    EXPECT_EQ(page._singleRecords[2]->_userRecord->id, "record-biology");
}

// The failed fetch ends the preparation before the consumer bar and the lists are set up, which is
// why there are no buttons at all. Only the popup's own limit closes the overlay: it is alive at
// 9.9 s and gone by 10.1 s.
TEST_F(AchievementPageTest, OfflineOnAFirstVisitTheOverlayWaitsItsTenSecondsOverEmptyLists) {
    SetOnline(false);
    AchievementPageBase& page = Build(kConsumer);
    page.PreLoadPage();
    engine::Ref<Popup_LoadingPopup> overlay = page._loadingPopup;
    Advance(9.9);
    EXPECT_TRUE(overlay.IsAlive());
    Advance(0.2);
    EXPECT_FALSE(overlay.IsAlive());
    EXPECT_TRUE(page._rowAchievements.empty());
    EXPECT_TRUE(page._singleRecords.empty());
    EXPECT_EQ(Buttons(), 0u);
}

// The preparation switches the mark on and PreExitPage switches it off; ExitPage itself changes
// nothing.
TEST_F(AchievementPageTest, TheTabMarkShowsWhileThePageIsCurrent) {
    AchievementPageBase& page = Build(kSchool);
    Prepare(page, 3);
    auto* tab = canvas->transform().Find("AchievementPage/Tab");
    EXPECT_TRUE(tab->gameObject().activeSelf());
    page.PreExitPage();
    page.ExitPage();
    EXPECT_FALSE(tab->gameObject().activeSelf());
    EXPECT_TRUE(page.gameObject().activeSelf()) << "leaving hides only the mark";
}

}  // namespace
}  // namespace lab
