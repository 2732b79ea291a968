// The report card page on a canvas of its own, with its bar, rows and detail lines from their
// templates, against report-card figures the stand-in serves for the signed-in student.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/report_card/karname_page.h"
#include "menus/report_card/karname_static_text.h"
#include "services/client_support/signed_in_client_test.h"
#include "services/course/course_service_installer.h"
#include "services/karname/karname_service_installer.h"
#include "standin/karname_routes.h"

namespace lab {
namespace {

using namespace std::chrono_literals;
using standin::ScriptedReply;
using testing::Tap;

// A scene with nothing but a UI canvas; the page is instantiated from its template below it.
constexpr const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}]}]})";

// The short keys suit the tests and the report as they are; Experiment renames them for the
// mission, whose sums are called totalCoin and totalDiamond.
nlohmann::json Figures(int coin, int maxCoin, int diamond, int maxDiamond) {
    return {{"coin", coin}, {"maxCoin", maxCoin}, {"diamond", diamond}, {"maxDiamond", maxDiamond}};
}

// Builds one experiment in the shape the stats endpoint delivers. The entries of done become
// completedItems, and an empty list makes an experiment the page leaves out.
nlohmann::json Experiment(const std::string& title, const std::string& courseId,
                          std::vector<std::string> done, std::vector<nlohmann::json> tests,
                          nlohmann::json mission, nlohmann::json report) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& type : done) items.push_back({{"itemType", type}});
    nlohmann::json missionStats = {{"totalCoin", mission["coin"]},
                                   {"maxCoin", mission["maxCoin"]},
                                   {"totalDiamond", mission["diamond"]},
                                   {"maxDiamond", mission["maxDiamond"]},
                                   {"completedItems", items}};
    nlohmann::json testStats = nlohmann::json::array();
    // Levels count from 1, so the first test gets level 1 and its detail line ends in 1. The
    // vector is a copy, so adding the key does not change the caller's figures.
    for (std::size_t i = 0; i < tests.size(); ++i) {
        tests[i]["level"] = i + 1;
        testStats.push_back(tests[i]);
    }
    return {{"experimentTitle", title},
            {"courseId", courseId},
            {"testStats", testStats},
            {"missionStats", missionStats},
            {"reportStats", report}};
}

// Physics: the force gauge (two test levels, a 3D item reported in capitals, diamonds 12 of 30) and
// friction with nothing completed; chemistry: the AR tutorial, with nothing to earn in coins.
nlohmann::json ReportCard() {
    // The row shows sums over mission, tests and report: coins 20 + 10 + 5 + 15 = 50 of 40 + 20 +
    // 10 + 30 = 100, diamonds 6 + 3 + 2 + 1 = 12 of 10 + 10 + 5 + 5 = 30.
    const auto gauge =
        Experiment("نیروسنج", "course-physics", {"3D", "ar"}, {Figures(10, 20, 3, 10), Figures(5, 10, 2, 5)},
                   Figures(20, 40, 6, 10), Figures(15, 30, 1, 5));
    // Stays hidden for lack of a completed item until the pull test gives it one.
    const auto friction = Experiment("اصطکاک", "course-physics", {}, {Figures(0, 20, 0, 2)},
                                     Figures(0, 40, 0, 4), Figures(0, 15, 0, 1));
    // Every coin maximum is 0, so the coin total is 0 and the bar's fraction must come out without
    // a division.
    const auto tutorial = Experiment("TutorialAR", "course-chemistry", {"ar"}, {Figures(0, 0, 1, 2)},
                                     Figures(0, 0, 1, 1), Figures(0, 0, 0, 0));
    // The order matters: the pull test reaches friction as course 0, experiment 1, and the
    // expected titles follow the same order.
    return {{"courseStats",
             {{{"courseId", "course-physics"}, {"experiments", {gauge, friction}}},
              {{"courseId", "course-chemistry"}, {"experiments", {tutorial}}}}}};
}

class KarnamePageTest : public testing::SignedInClientTest {
  protected:
    // The services and the student's figures are in place before the page exists, since
    // PreLoadPage looks the service up and the first fill reads the figures. The closing Step lets
    // the page start, which is when it begins to listen for pulls.
    void SetUp() override {
        SignedInClientTest::SetUp();
        CourseServiceInstaller().InstallerService();
        KarnameServiceInstaller().InstallerService();
        server().Store().PutJson(standin::UserStatsTable, kUserId, ReportCard());
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(kCanvas), "ReportCard");
        page = engine::Templates::Instantiate("templates/menus/KarnamePage", &canvas->transform())
                   .GetComponent<KarnamePage>();
        Step();
    }

    // Shows the page as the pager does and waits for its rows and for the overlay to go.
    void Show() {
        // Either rows or the empty notice prove that the first fill has its answer. The overlay is
        // awaited separately, because it can outlast the rows while it closes.
        page->PreLoadPage();
        page->LoadPage();
        ASSERT_TRUE(RunUntil([&] { return Rows().size() > 0 || Shown("NoReport"); }));
        ASSERT_TRUE(RunUntil([&] { return !page->_loadingPopup.IsAlive(); }, 2.0));
    }
    // Reads the object's own flag, so a hidden parent does not change the answer. A name not found
    // counts as not shown.
    bool Shown(const std::string& name) {
        auto* found = canvas->transform().Find("KarnamePage/" + name);
        return found && found->gameObject().activeSelf();
    }
    std::vector<SingleKaranmePresenter*> Rows() {
        std::vector<SingleKaranmePresenter*> rows;
        engine::Transform& parent = *page->karnameParent;
        for (int i = 0; i < parent.childCount(); ++i) {
            auto& row = parent.GetChild(i)->gameObject();
            // Rows of the previous fill may still be children while they wait for destruction;
            // counting them would mix old and new rows after a course change.
            if (!row.destroyQueued()) rows.push_back(row.GetComponent<SingleKaranmePresenter>());
        }
        return rows;
    }
    static std::vector<std::string> Titles(const std::vector<SingleKaranmePresenter*>& rows) {
        std::vector<std::string> titles;
        for (auto* row : rows) titles.push_back(row->header->text());
        return titles;
    }
    // "name|coins|gems|stripe" per detail line.
    static std::vector<std::string> Lines(const SingleKaranmePresenter& row) {
        std::vector<std::string> lines;
        engine::Transform& parent = row.moreInfoParent->transform();
        for (int i = 0; i < parent.childCount(); ++i) {
            auto& line = *parent.GetChild(i)->gameObject().GetComponent<KarnameMoreInfoPresenter>();
            lines.push_back(line.header->text() + "|" + line.coinText->text() + "|" + line.gemText->text() +
                            "|" + (line.backGround->activeSelf() ? "striped" : "plain"));
        }
        return lines;
    }
    // The number of stats requests tells a fill from the kept rows, which adds none, from one that
    // asked the server.
    std::size_t StatsRequests() { return Sent("/user-stats/experiments"); }
    // By the button itself: a row's course label shows the same text.
    ::testing::AssertionResult TapCourse(const std::string& name) {
        for (const auto& button : page->CategoryPresenter->_buttons) {
            if (button->buttonText->text() != name) continue;
            // A failed click passes on the driver's reason, so the test output tells a button that
            // could not be clicked from one that was not there.
            const engine::UiActionResult tapped = engine::UiDriver::Click(button->gameObject());
            if (tapped) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << tapped.reason;
        }
        return ::testing::AssertionFailure() << "no button " << name;
    }

    engine::GameObject* canvas = nullptr;
    KarnamePage* page = nullptr;
};

TEST_F(KarnamePageTest, AllCoursesListEveryExperimentWithACompletedItem) {
    Show();
    const auto rows = Rows();
    // Friction is missing because nothing in it was completed.
    ASSERT_EQ(Titles(rows), (std::vector<std::string>{"نیروسنج", "TutorialAR"}));
    EXPECT_FALSE(Shown("NoReport"));
    EXPECT_FALSE(Shown("ScoreCalculation"));

    const SingleKaranmePresenter& gauge = *rows[0];
    EXPECT_EQ(gauge.coures->text(), "فیزیک");
    EXPECT_EQ(gauge.gem->text(), " 12 از 30 امتیاز");
    // 12 / 30 = 0.4, and for the coins below 50 / 100 = 0.5.
    EXPECT_FLOAT_EQ(gauge.gemSlider->value(), 0.4f);
    EXPECT_EQ(gauge.coin->text(), " 50 از 100 سکه");
    EXPECT_FLOAT_EQ(gauge.coinSlider->value(), 0.5f);
    // "3D" marks the "3d" view mode; the cube was never done.
    std::vector<bool> marks;
    // A mark counts as done when its image shows the done sprite. The marks come in the row's own
    // order: 3d, ar, cube.
    for (const auto& mark : gauge.states)
        marks.push_back(mark->stateImage->sprite() == mark->doneStateSprite);
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
    // Without this check a mark with no sprite at all would pass as not done.
    EXPECT_NE(gauge.states[2]->stateImage->sprite(), nullptr);
    // The mission comes first, then the tests by level, then the report. Stripes start with the
    // first line and alternate, so the first and third are striped. The coins add up to the row's
    // total: 20 + 10 + 5 + 15 = 50.
    EXPECT_EQ(Lines(gauge), (std::vector<std::string>{
                                "انجام ماموریت| 20 از 40 سکه| 6 از 10 امتیاز|striped",
                                "آزمون سطح1| 10 از 20 سکه| 3 از 10 امتیاز|plain",
                                "آزمون سطح2| 5 از 10 سکه| 2 از 5 امتیاز|striped",
                                "گزارش کار| 15 از 30 سکه| 1 از 5 امتیاز|plain",
                            }));

    const SingleKaranmePresenter& tutorial = *rows[1];
    // The tutorial's figures also hold a test and a report, yet just the mission line appears, as
    // tutorials are cut to one line.
    EXPECT_EQ(Lines(tutorial),
              (std::vector<std::string>{"انجام ماموریت| 0 از 0 سکه| 1 از 1 امتیاز|striped"}));
    EXPECT_FLOAT_EQ(tutorial.coinSlider->value(), 0.0f) << "nothing to earn shows an empty bar";
}

TEST_F(KarnamePageTest, BarsStayWithinTheirRange) {
    struct Case {
        int current;
        int total;
        float fraction;
    };
    // A total of 0 or below gives 0 whatever the current value is, as for 5 of -3. Otherwise the
    // quotient is clamped: 40 / 30 is about 1.33 and becomes 1, -2 / 10 is -0.2 and becomes 0.
    for (const Case& c : {Case{12, 30, 0.4f}, Case{0, 0, 0.0f}, Case{5, 0, 0.0f}, Case{5, -3, 0.0f},
                          Case{40, 30, 1.0f}, Case{-2, 10, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.total));
        // CurrencyModel takes the total before the current value, the reverse of the order in
        // Case.
        EXPECT_FLOAT_EQ(SingleKaranmePresenter::Fraction({"سکه", c.total, c.current}), c.fraction);
    }
}

TEST_F(KarnamePageTest, ACourseChangeReadsTheKeptRowsAndACourseWithoutRowsSaysSo) {
    Show();
    ASSERT_EQ(StatsRequests(), 1u);
    struct Case {
        const char* course;
        std::vector<std::string> titles;
    };
    // The cases run in sequence on one page. The empty course sits between two with rows, so the
    // notice has to appear and then go away again.
    const Case cases[] = {{"شیمی", {"TutorialAR"}},
                          {"زیست‌شناسی", {}},
                          {"فیزیک", {"نیروسنج"}},
                          {"همه", {"نیروسنج", "TutorialAR"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        ASSERT_TRUE(TapCourse(c.course));
        // Fill closes the overlay as its last step, after adding the rows, so its end means the
        // list is ready to be read.
        ASSERT_TRUE(RunUntil([&] { return !page->_loadingPopup.IsAlive(); }, 2.0));
        EXPECT_EQ(Titles(Rows()), c.titles);
        EXPECT_EQ(Shown("NoReport"), c.titles.empty());
        EXPECT_EQ(page->_currentFilter->name, c.course);
    }
    EXPECT_EQ(StatsRequests(), 1u) << "no course change asks the server";
}

TEST_F(KarnamePageTest, APullBeforeAnyCourseDoesNothing) {
    // Show was not called, so the bar has chosen nothing and _currentFilter is empty; the pull
    // listener stops there, before an overlay or a request.
    page->refreshScrollView->ManualRefresh();
    Step(5);
    EXPECT_FALSE(page->_loadingPopup.IsAlive());
    EXPECT_EQ(StatsRequests(), 0u);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(KarnamePageTest, APullAsksAgainAndItsOverlayGoesAfterATenthOfASecondWhateverTheServerDoes) {
    Show();
    auto card = ReportCard();
    // Friction gets its first completed item on the server. The rows kept from Show do not have
    // it, so it can appear only if the pull really fetches.
    card["courseStats"][0]["experiments"][1]["missionStats"]["completedItems"] = {{{"itemType", "cube"}}};
    server().Store().PutJson(standin::UserStatsTable, kUserId, card);
    // The reply takes 2 s, far longer than the overlay's 0.1 s, so the overlay cannot be closing
    // because the rows arrived.
    server().Script("GET", "/user-stats/experiments", ScriptedReply::Delay(2000ms).Times(1));

    page->refreshScrollView->ManualRefresh();
    engine::Ref<Popup_LoadingPopup> overlay = page->_loadingPopup;
    ASSERT_TRUE(overlay.IsAlive());
    // 0.09 s is just short of the 0.1 s limit; the next step brings it to 0.11 s, just past it.
    Advance(0.09);
    EXPECT_FALSE(overlay->isClosing());
    Advance(0.02);
    EXPECT_TRUE(overlay->isClosing());

    // The third row still arrives after the overlay has gone: closing it does not cancel the
    // fetch.
    ASSERT_TRUE(RunUntil([&] { return Rows().size() == 3; }, 30.0));
    EXPECT_EQ(Titles(Rows()), (std::vector<std::string>{"نیروسنج", "اصطکاک", "TutorialAR"}));
    EXPECT_EQ(StatsRequests(), 2u);
}

TEST_F(KarnamePageTest, OfOverlappingFillsOnlyTheNewestAddsRows) {
    Show();
    server().Script("GET", "/user-stats/experiments", ScriptedReply::Delay(500ms).Times(1));
    // A pull's fill (all courses, from the server), as the pull starts it.
    auto pulled = page->GenerateKarnameItems(*page->_currentFilter);
    // Meanwhile, physics from the kept rows (the bar is under the overlay, so not by a tap).
    const KarnameFilterModel physics = page->CategoryPresenter->_filters.at(1);
    ASSERT_EQ(physics.name, "فیزیک");
    // Selecting physics runs the page's callback and becomes fill 3, which needs no request. When
    // the delayed answer reaches fill 2, 2 != 3 and it adds nothing.
    page->CategoryPresenter->CheckAllButtons(physics.id);
    ASSERT_TRUE(RunUntilDone(pulled, 30.0));
    Step();
    // One request from Show and one from the pull; the overtaken fill did reach the server, but
    // its rows were dropped.
    EXPECT_EQ(StatsRequests(), 2u);
    EXPECT_EQ(Titles(Rows()), (std::vector<std::string>{"نیروسنج"}));
}

TEST_F(KarnamePageTest, TheDetailLinesOpenAndCloseByTheRowsButtons) {
    Show();
    // The last row: the rows share one path, and a tap by path reaches the one drawn on top.
    SingleKaranmePresenter& row = *Rows().back();
    EXPECT_FALSE(row.moreInfoParent->activeSelf()) << "as the template has them";
    // The two buttons replace each other: this tap hides moreInfo and shows lessInfo, without
    // which the second tap would have nothing to hit.
    ASSERT_TRUE(Tap(engine::UiDriver::PathOf(row.moreInfo->gameObject())));
    EXPECT_TRUE(row.moreInfoParent->activeSelf());
    EXPECT_FALSE(row.moreInfo->gameObject().activeSelf());
    ASSERT_TRUE(Tap(engine::UiDriver::PathOf(row.lessInfo->gameObject())));
    EXPECT_FALSE(row.moreInfoParent->activeSelf());
    EXPECT_TRUE(row.moreInfo->gameObject().activeSelf());
}

TEST_F(KarnamePageTest, TheTabMarkFollowsThePagersSteps) {
    Show();
    EXPECT_TRUE(Shown("Tab"));
    // The mark goes in PreExitPage while the page itself stays active until ExitPage, so the two
    // steps are checked apart.
    page->PreExitPage();
    EXPECT_FALSE(Shown("Tab"));
    page->ExitPage();
    EXPECT_FALSE(page->gameObject().activeSelf());
}

}  // namespace
}  // namespace lab
