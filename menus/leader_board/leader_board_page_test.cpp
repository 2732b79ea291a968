// The leader-board page from its template on a canvas of its own, against students the stand-in
// ranks for the signed-in student, with the stored profile's city and school.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/url_encoding.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/leader_board/leader_board_item_presenter.h"
#include "menus/leader_board/leader_board_page.h"
#include "menus/leader_board/popup_player_statistic.h"
#include "services/client_support/signed_in_client_test.h"
#include "services/course/course_service_installer.h"
#include "services/leader_board/leader_board_filter_service_installer.h"
#include "services/leader_board/leader_board_service_installer.h"
#include "standin/leader_board_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// The least scene the page can hang in. The name "Canvas" begins the paths by which the tests find
// drop-downs and buttons.
constexpr const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}]}]})";
// The student's actual city, sent as the request's value; LeaderBoardPage::kCity is only the text
// of the option that selects it.
constexpr const char* kCity = "تهران";
// Stands in both the profile and the students' records, and becomes an option of the type
// drop-down.
constexpr const char* kSchool = "دبیرستان فرزانگان";

// A student of the table, with diamonds in physics only.
nlohmann::json Student(const std::string& userId, int diamonds) {
    return {{"userId", userId},
            {"firstName", "نفر"},
            {"lastName", userId},
            {"city", kCity},
            {"school", {{"id", "school-1"}, {"name", kSchool}}},
            {"accessedExperiments", 3},
            {"diamonds", {{"course-physics", diamonds}}}};
}

class LeaderBoardPageTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        CourseServiceInstaller().InstallerService();
        LeaderBoardFilterServiceInstaller().InstallerService();
        LeaderBoardServiceInstaller().InstallerService();
        // User id and profile have to be stored before the first showing, because Show reads them
        // while it sets the page up.
        dataManager->SetValue<UserId>(std::string(kUserId));
        UserProfileData profile;
        profile.city = kCity;
        Schools school;
        school.Name = kSchool;
        school.Id = "school-1";
        profile.Schools = {school};
        dataManager->SetValue<OfflineUserInfo>(std::make_shared<UserProfileData>(profile));
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(kCanvas), "LeaderBoard");
        page = engine::Templates::Instantiate("templates/menus/LeaderBoardPage", &canvas->transform())
                   .GetComponent<LeaderBoardPage>();
        // The page starts hidden, so it is the showing under test that makes it visible.
        page->gameObject().SetActive(false);
        Step();
    }

    // `count` students, the signed-in one at `position` (1 is first; 0 leaves the student out).
    void Rank(int count, int position) {
        // Diamonds fall as i grows, so i is also the rank: the first student has 999, the second
        // 998. Since i starts at 1, position 0 matches nobody.
        for (int i = 1; i <= count; ++i) {
            const std::string id = i == position ? std::string(kUserId) : "other-" + std::to_string(i);
            server().Store().PutJson(standin::LeaderBoardUsersTable, id, Student(id, 1000 - i));
        }
    }

    // As the pager does, waiting for the answer: its rows, or the retry panel.
    void Show(bool rows = true) {
        // Counted before the page starts, so that an answer to an earlier showing cannot be taken
        // for this one.
        const std::size_t answers = Answers();
        page->PreLoadPage();
        page->LoadPage();
        WaitForAnswer(answers, rows);
    }
    // A list answer logs the student's place before its rows are made.
    std::size_t Answers() const { return log().Count(engine::LogLevel::Info, "userIndex :"); }
    // Only a list with rows writes the counted log line; a failed or empty answer is recognised by
    // the retry panel. An assertion that fails here ends this helper, not the calling test.
    void WaitForAnswer(std::size_t answersBefore, bool rows) {
        if (rows)
            ASSERT_TRUE(RunUntil([&] { return Answers() > answersBefore; }));
        else
            ASSERT_TRUE(RunUntil([&] { return RetryShown(); }));
        // A change's overlay covers the drop-downs until it has gone.
        ASSERT_TRUE(RunUntil([] { return !LoadingOpen(); }, 2.0));
    }
    // Gives the request targets in order of arrival, so back() is the latest and size() counts
    // them.
    std::vector<std::string> Requests() {
        std::vector<std::string> targets;
        for (const auto& request : server().RequestsTo("/users/leaderboard"))
            targets.push_back(request.target);
        return targets;
    }
    // Selects an option as a player would and returns once the answer is in and the overlay gone,
    // so that calls can follow one another directly.
    void Choose(const char* dropdown, int option, bool rows = true) {
        const std::size_t answers = Answers();
        const engine::UiActionResult chosen =
            engine::UiDriver::Select(std::string("Canvas/LeaderBoardPage/Filters/") + dropdown, option);
        ASSERT_TRUE(chosen) << chosen.reason;
        WaitForAnswer(answers, rows);
    }
    // Looks an option up by its text, so the tests do not depend on the order of the options. A
    // missing text is recorded as a failure, and the caller goes on with option 0.
    int OptionOf(const engine::Dropdown& dropdown, const std::string& text) {
        for (std::size_t i = 0; i < dropdown.options().size(); ++i)
            if (dropdown.options()[i].text == text) return static_cast<int>(i);
        ADD_FAILURE() << "no option " << text;
        return 0;
    }

    // Collects the rows in list order. The strip is not among them, since its row component does
    // not sit on the container's direct child.
    std::vector<LeaderBoardItemPresenter*> Rows() {
        std::vector<LeaderBoardItemPresenter*> rows;
        engine::Transform& list = *page->leaderBoardItemsContainer;
        for (int i = 0; i < list.childCount(); ++i) {
            auto& child = list.GetChild(i)->gameObject();
            // A rebuild only queues the old rows for destruction, so they can still hang beside
            // the new ones and would be counted twice.
            if (child.destroyQueued()) continue;
            if (auto* row = child.GetComponent<LeaderBoardItemPresenter>()) rows.push_back(row);
        }
        return rows;
    }
    LeaderBoardNearPlayerPresenter* Strip() {
        engine::Transform& list = *page->leaderBoardItemsContainer;
        for (int i = 0; i < list.childCount(); ++i) {
            auto& child = list.GetChild(i)->gameObject();
            if (child.destroyQueued()) continue;
            if (auto* strip = child.GetComponent<LeaderBoardNearPlayerPresenter>()) return strip;
        }
        return nullptr;
    }
    bool ListShown() { return page->leaderBoardItemsContainer->gameObject().activeSelf(); }
    bool RetryShown() { return page->tryToGetLeaderBoard->activeSelf(); }
    static bool LoadingOpen() { return engine::UiDriver::FindByPath("Popup_LoadingPopup") != nullptr; }

    engine::GameObject* canvas = nullptr;
    LeaderBoardPage* page = nullptr;
};

// The choices build on each other: each step changes one drop-down and the other keeps its value,
// so the request shows how the two combine.
TEST_F(LeaderBoardPageTest, TheDropDownsChooseTheRequest) {
    Rank(3, 1);
    Show();
    const engine::Dropdown& classes = *page->classFilterDropdown;
    const engine::Dropdown& types = *page->typeFilterDropdown;
    EXPECT_EQ(classes.shownText(), "همه");
    EXPECT_EQ(types.options().back().text, kSchool) << "the profile's schools follow the asset's types";
    EXPECT_EQ(Requests().back(), "/users/leaderboard?") << "all courses, overall";

    Choose("ClassFilter", OptionOf(classes, "فیزیک"));
    EXPECT_EQ(Requests().back(), "/users/leaderboard?courseId=course-physics");
    // The city is sent percent-encoded, and the course chosen before stays in the request.
    Choose("TypeFilter", OptionOf(types, "شهر"));
    EXPECT_EQ(Requests().back(),
              "/users/leaderboard?courseId=course-physics&city=" + engine::PercentEncodeQueryValue(kCity));
    // Choosing a school drops the city: only one scope is sent at a time.
    Choose("TypeFilter", OptionOf(types, kSchool));
    EXPECT_EQ(Requests().back(), "/users/leaderboard?courseId=course-physics&schoolId=school-1");
    Choose("ClassFilter", OptionOf(classes, "همه"));
    // Without a course its part is left out, but the "&" in front of the school stays.
    EXPECT_EQ(Requests().back(), "/users/leaderboard?&schoolId=school-1");
    // The asset's "مدرسه" is no school of the student's: nothing narrows the list.
    Choose("TypeFilter", OptionOf(types, "مدرسه"));
    EXPECT_EQ(Requests().back(), "/users/leaderboard?");
}

TEST_F(LeaderBoardPageTest, TheWholeListOrTheFirstSixAndTheStrip) {
    struct Case {
        int count;
        int position;
        std::size_t rows;
        bool strip;
        const char* why;
    };
    // Cases 8 and 9 lie on either side of the limit of eight. Position 0 leaves the student out of
    // the table, so there is no rank and the whole list shows.
    const std::vector<Case> cases = {
        {10, 8, 10, false, "eighth: among the first eight"},  {10, 9, 6, true, "ninth: below them"},
        {12, 12, 6, true, "ranked, but not in the top list"}, {10, 0, 10, false, "not ranked at all"},
        {4, 0, 4, false, "a short list without the student"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Rank only adds or overwrites students. Without the clearing, the last case with 4
        // students would still find those of the cases before it.
        server().Store().Clear(standin::LeaderBoardUsersTable);
        Rank(c.count, c.position);
        Show();
        EXPECT_EQ(Rows().size(), c.rows);
        ASSERT_EQ(Strip() != nullptr, c.strip);
        if (!c.strip) continue;
        // The strip has its own row, which is not in Rows(); it must carry the student's name and
        // rank and the highlight.
        LeaderBoardItemPresenter& mine = *Strip()->nearPlayerRow;
        EXPECT_EQ(mine.name->text(), std::string("نفر ") + kUserId);
        EXPECT_EQ(mine.ranksText.front()->text(), std::to_string(c.position));
        EXPECT_TRUE(mine.BlackBackGround->activeSelf());
        Strip()->ShowMore->onClick.Invoke();
        Step();
        EXPECT_EQ(Strip(), nullptr) << "show-more removes the strip";
        // The answer holds no more than LeaderBoardTopCount players, so 12 students do not give 12
        // rows.
        EXPECT_EQ(Rows().size(), std::min<std::size_t>(c.count, standin::LeaderBoardTopCount));
    }
}

// The student is missing from the top list, which gives index -1, but has rank 20 in the answer.
// The strip is therefore due, and the limit of six rows has to yield to the four there are.
TEST_F(LeaderBoardPageTest, AShortTopListWithARankShowsAllRowsAndTheStrip) {
    nlohmann::json top = nlohmann::json::array();
    for (int rank = 1; rank <= 4; ++rank)
        top.push_back({{"rank", rank},
                       {"userId", "other-" + std::to_string(rank)},
                       {"firstName", "نفر"},
                       {"lastName", std::to_string(rank)},
                       {"diamonds", 50 - rank},
                       {"accessedExperiments", 1}});
    const nlohmann::json me = {{"rank", 20},          {"userId", kUserId}, {"firstName", "سارا"},
                               {"lastName", "احمدی"}, {"diamonds", 3},     {"accessedExperiments", 1}};
    // The script gives top list and own rank separately, so a list of four can go with rank 20.
    server().Script("GET", "/users/leaderboard",
                    ScriptedReply::Json(200, {{"topUsers", top}, {"userRank", me}, {"totalUsers", 30}}));
    Show();
    EXPECT_EQ(Rows().size(), 4u);
    ASSERT_NE(Strip(), nullptr);
    EXPECT_EQ(Strip()->nearPlayerRow->ranksText.front()->text(), "20");
}

TEST_F(LeaderBoardPageTest, TheFirstThreeRanksCarryMedalsAndTheStudentsRowIsHighlighted) {
    Rank(5, 2);
    Show();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("rank " + std::to_string(i + 1));
        const bool medal = i < 3;
        EXPECT_EQ(rows[i]->medalParent->activeSelf(), medal);
        EXPECT_EQ(rows[i]->rankParent->activeSelf(), !medal);
        if (medal) {
            // The picture must be the sprite at the row's own place: rank 1 takes medals[0].
            EXPECT_EQ(rows[i]->medalImage->sprite(), rows[i]->medals[i]);
        }
        for (const auto& label : rows[i]->ranksText) EXPECT_EQ(label->text(), std::to_string(i + 1));
        // Rank(5, 2) puts the student second, which is index 1; no other row may be highlighted.
        EXPECT_EQ(rows[i]->BlackBackGround->activeSelf(), i == 1);
    }
    // The first student has 1000 - 1 diamonds, which the row shows as the score, and the 3
    // experiments of every student here.
    EXPECT_EQ(rows[0]->score->text(), "999");
    EXPECT_EQ(rows[0]->passExperiment->text(), "3");
}

// Each showing attaches the listeners anew. If the earlier ones stayed on, the one change below
// would send two requests.
TEST_F(LeaderBoardPageTest, AfterTwoShowingsOneChangeSendsOneRequest) {
    Rank(3, 1);
    Show();
    page->PreExitPage();
    page->ExitPage();
    EXPECT_TRUE(page->classFilterDropdown->options().empty()) << "leaving empties both drop-downs";
    Show();
    const std::size_t before = Requests().size();
    // A showing selects option 0, so option 1 is a real change.
    Choose("TypeFilter", 1);
    // Leaves time for a surplus request to arrive before the requests are counted.
    Settle(20);
    EXPECT_EQ(Requests().size(), before + 1);
}

TEST_F(LeaderBoardPageTest, AFailedAnswerShowsTheRetryPanelUntilAListComes) {
    Rank(3, 1);
    // The script has no count, so each request fails until ClearScripts.
    server().Script("GET", "/users/leaderboard", ScriptedReply::Close());
    Show(false);
    EXPECT_TRUE(RetryShown());
    EXPECT_FALSE(ListShown());

    // The retry repeats the request; the second failure keeps the panel.
    ASSERT_TRUE(testing::Tap("Canvas/LeaderBoardPage/Retry/RetryButton"));
    EXPECT_FALSE(RetryShown()) << "hidden while the request is out";
    // Asks for the second request as well as the panel, so that the retry is known to have gone
    // out and failed.
    ASSERT_TRUE(RunUntil([&] { return Requests().size() >= 2 && RetryShown(); }));

    server().ClearScripts();
    Choose("TypeFilter", 1);
    EXPECT_FALSE(RetryShown());
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(LeaderBoardPageTest, OnlyAChangeOpensTheOverlayWhichGoesHalfASecondAfterTheAnswer) {
    Rank(3, 1);
    Show();
    EXPECT_FALSE(LoadingOpen()) << "showing the page puts up no overlay";

    // Every answer's timer closes whatever overlay the page holds: the showing's goes by first.
    Advance(0.6);
    // The delay keeps the answer away long enough for the overlay to be seen open.
    server().Script("GET", "/users/leaderboard",
                    ScriptedReply::Delay(std::chrono::milliseconds(300)).Times(1));
    const std::size_t answers = Answers();
    ASSERT_TRUE(engine::UiDriver::Select("Canvas/LeaderBoardPage/Filters/TypeFilter", 1));
    Step();
    EXPECT_TRUE(LoadingOpen());
    ASSERT_TRUE(RunUntil([&] { return Answers() > answers; }));
    // The two steps lie on either side of the half second: 0.4 is before it, and 0.4 + 0.2 = 0.6
    // is past it.
    Advance(0.4);
    EXPECT_TRUE(page->_loadingPopup.IsAlive()) << "still there before half a second";
    Advance(0.2);
    EXPECT_FALSE(page->_loadingPopup.IsAlive());
}

TEST_F(LeaderBoardPageTest, ARowOpensTheEmptyPlayerCard) {
    Rank(3, 1);
    Show();
    // A tap on the row itself has to reach OpenUserStatistic through the template's binding; the
    // test does not call it directly.
    ASSERT_TRUE(testing::Tap(engine::UiDriver::PathOf(Rows()[1]->gameObject())));
    Step(60);
    auto* card = engine::UiDriver::FindByPath("Popup_PlayerStatistic");
    ASSERT_NE(card, nullptr);
    auto& popup = *card->GetComponent<Popup_PlayerStatistic>();
    // The card opens with no name, lessons or achievements, although the row tapped belongs to a
    // ranked student.
    EXPECT_EQ(popup.name->text(), "");
    EXPECT_EQ(popup.lessonParent->childCount(), 0);
    EXPECT_EQ(popup.achievementParent->childCount(), 0);
}

}  // namespace
}  // namespace lab
