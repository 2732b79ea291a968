// The level popup built from its template with statistics made here, as the status bar hands them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ui_driver.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/level/popup_user_level.h"
#include "menus/navigation/menu_events.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

// Records page requests as pairs of page type and page base, both as integers, in the order heard.
// Other events are ignored, so a test can compare the whole list and also catch a surplus request.
class PageRequests : public IEventListener {
  public:
    std::vector<std::pair<int, int>> heard;
    void OnEvent(const IEvent& e) override {
        if (const auto* page = dynamic_cast<const PageChangeEvent*>(&e))
            heard.emplace_back(static_cast<int>(page->pageType), page->PageBase);
    }
};

// The two colours differ on purpose for the checks: with equal ones a bar that failed to swap them
// would still pass.
SubjectStatModel Subject(const std::string& name, int diamonds, int max) {
    SubjectStatModel subject;
    subject.SubjectName = name;
    subject.TotalDiamond = diamonds;
    subject.maxDiamond = max;
    subject.PrimaryColor = engine::Color::blue();
    subject.SecondaryColor = engine::Color::red();
    return subject;
}

// Total points (420) and diamonds (57) differ, so the score label reveals which of them it shows.
// The subjects cover an empty bar (0 of 30), a full one (20 of 20) and a partial one (5 of 20).
UserStatModel Stats() {
    UserStatModel stats;
    stats.Level = 3;
    stats.totalXp = 420;
    stats.OverallDiamond = 57;
    stats.currentLevelName = "کاوشگر";
    stats.remainingXp = 80;
    stats.nextLevel = "دانشمند";
    stats.SubjectStats = {Subject("فیزیک", 0, 30), Subject("شیمی", 20, 20), Subject("زیست", 5, 20)};
    return stats;
}

class PopupUserLevelTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        // The manager is used without a null check, so it has to be available once the base set-up
        // and SetupLayer have run.
        ServiceLocator::FindService<IEventManager>()->Register(pages);
    }
    void TearDown() override {
        // The listener is a member of this fixture and is registered by reference, so it is
        // removed before the base tears down and the fixture goes away.
        ServiceLocator::FindService<IEventManager>()->Unregister(pages);
        LabTest::TearDown();
    }

    // Opens the popup and hands over the statistics before the first step. The reference is good
    // while the popup is open; do not use it after closing and stepping on.
    Popup_UserLevel& Open(std::optional<UserStatModel> stats) {
        auto* popup = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_UserLevel>(true);
        popup->Setup(std::move(stats));
        Step(60);
        return *popup;
    }
    // Collects the presenters in child order, which is the order of SubjectStats. Every child
    // counts, and one without the presenter would appear as a null entry.
    static std::vector<LessonAchievementPresenter*> Bars(Popup_UserLevel& popup) {
        std::vector<LessonAchievementPresenter*> bars;
        engine::Transform& parent = *popup.achievementParent;
        for (int i = 0; i < parent.childCount(); ++i)
            bars.push_back(parent.GetChild(i)->gameObject().GetComponent<LessonAchievementPresenter>());
        return bars;
    }

    PageRequests pages;
};

TEST_F(PopupUserLevelTest, ShowsTheLevelAndOneBarPerSubject) {
    Popup_UserLevel& popup = Open(Stats());
    EXPECT_EQ(popup.levelText->text(), "3");
    EXPECT_EQ(popup.scoresText->text(), "57") << "the diamonds are what the label keeps";
    EXPECT_EQ(popup.currentLevelNameText->text(), "کاوشگر");
    EXPECT_EQ(popup.reminderText->text(), "80 امتیاز تا سطح دانشمند فاصله داری :)");

    const auto bars = Bars(popup);
    // This has to be an ASSERT, because the lines below index the list.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0]->subjectText->text(), "فیزیک");
    EXPECT_EQ(bars[0]->achievementText->text(), "0 از 30");
    EXPECT_FLOAT_EQ(bars[0]->lessonSlider->value(), 0.0f);
    EXPECT_EQ(bars[1]->achievementText->text(), "20 از 20");
    EXPECT_FLOAT_EQ(bars[1]->lessonSlider->value(), 1.0f);
    // 5 of 20 diamonds is a quarter of the bar.
    EXPECT_FLOAT_EQ(bars[2]->lessonSlider->value(), 0.25f);
    // The colours cross over: the subject's secondary colour leads the bar.
    EXPECT_EQ(bars[2]->achievementBackGround->color(), engine::Color::blue());
    EXPECT_EQ(bars[2]->achievementStroke->color(), engine::Color::red());
    EXPECT_EQ(bars[2]->achievementSlider->color(), engine::Color::red());
    EXPECT_EQ(bars[2]->subjectText->color(), engine::Color::red());
}

TEST_F(PopupUserLevelTest, ABarFractionStaysWithinAnEmptyOrFullBar) {
    struct Case {
        float earned;
        float offered;
        float fraction;
        const char* why;
    };
    // The zero and negative maximum and the negative earned value all end at the early return with
    // 0. 30 of 20 is 1.5 before it is cut to 1, and 7.5 of 10 passes through as 0.75.
    for (const Case& c : {Case{5, 0, 0, "a subject offering nothing"}, Case{5, -4, 0, "a negative maximum"},
                          Case{30, 20, 1, "more than the maximum"}, Case{-3, 20, 0, "nothing earned"},
                          Case{7.5f, 10, 0.75f, "part of it"}})
        EXPECT_FLOAT_EQ(LessonAchievementPresenter::Fraction(c.earned, c.offered), c.fraction) << c.why;
}

TEST_F(PopupUserLevelTest, WithoutStatisticsTheTemplateTextsStayAndTheLinksWork) {
    auto* fresh = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_UserLevel>(true);
    // The texts are read before Setup so that the comparison is with the template's own values,
    // whatever they are.
    const std::vector<std::string> before = {fresh->levelText->text(), fresh->scoresText->text(),
                                             fresh->currentLevelNameText->text(),
                                             fresh->reminderText->text()};
    fresh->Setup(std::nullopt);
    Step(60);
    EXPECT_EQ((std::vector<std::string>{fresh->levelText->text(), fresh->scoresText->text(),
                                        fresh->currentLevelNameText->text(), fresh->reminderText->text()}),
              before);
    EXPECT_TRUE(Bars(*fresh).empty());
    ASSERT_TRUE(testing::Tap("Popup_UserLevel/Content/Links/ScoresButton"));
    // The scores link asks for PageType::Leaderboard, so 1 is that page's number and 0 the page
    // base. Comparing the full list also shows that one tap sends one request.
    EXPECT_EQ(pages.heard, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(PopupUserLevelTest, EachLinkClosesThePopupFirstAndAsksForOnePage) {
    for (auto [button, page] : {std::pair{"RecordsButton", 4}, std::pair{"ScoresButton", 1}}) {
        SCOPED_TRACE(button);
        // The fixture's listener lives through both rounds, so the first round's request must be
        // cleared before the second.
        pages.heard.clear();
        Popup_UserLevel& popup = Open(Stats());
        bool closingWhenAsked = false;
        // Notes whether the popup is closing at the moment an event arrives, which a check after
        // the tap could not tell. It does not look at the event type, so the last event heard
        // decides the flag.
        struct Watch : IEventListener {
            Popup_UserLevel* popup;
            bool* closing;
            void OnEvent(const IEvent&) override { *closing = popup->isClosing(); }
        } watch;
        watch.popup = &popup;
        watch.closing = &closingWhenAsked;
        // Registered after Open, so events sent while the popup opens do not touch the flag.
        ServiceLocator::FindService<IEventManager>()->Register(watch);
        ASSERT_TRUE(testing::Tap(std::string("Popup_UserLevel/Content/Links/") + button));
        // Taken off before the steps below, because the watcher holds a plain pointer to a popup
        // that is about to disappear.
        ServiceLocator::FindService<IEventManager>()->Unregister(watch);
        EXPECT_EQ(pages.heard, (std::vector<std::pair<int, int>>{{page, 0}}));
        EXPECT_TRUE(closingWhenAsked);
        Step(60);
        // The popup must be gone by now, which also lets the next round find its button in a newly
        // opened one.
        EXPECT_EQ(engine::UiDriver::FindByPath("Popup_UserLevel"), nullptr);
    }
}

// Unlike missing statistics, an empty list gets as far as the loop in GenerateAchievements, which
// then runs zero times.
TEST_F(PopupUserLevelTest, AnEmptySubjectListMakesNoBar) {
    UserStatModel stats = Stats();
    stats.SubjectStats.clear();
    EXPECT_TRUE(Bars(Open(stats)).empty());
}

}  // namespace
}  // namespace lab
