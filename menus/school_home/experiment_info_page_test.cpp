// The school home page in its scene: the road map of five lessons built three pages a frame, the
// tabs and their nested pager, the rebuilds (pull, return from the panel, a fetch that fails), the
// reopening of the experiment chosen last and the award popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_scene_fixture.h"
#include "standin/course_routes.h"

namespace lab {
namespace {

using meta::ChooseExperiment::CategoryButton;

// Adds two views of the home page to the menu scene fixture: its nested lesson pager and the
// selection state of its tabs.
class HomePageTest : public testing::MenuSceneTest {
  protected:
    static PageNavigationController& Lessons() { return *Home().experimentPageNavigation.Get(); }

    // A tab counts as selected only if its flag and its visible marker agree, so a tab with just
    // one of them set reads as false.
    static std::vector<bool> SelectedTabs() {
        std::vector<bool> selected;
        for (const auto& tab : Home()._tabs)
            selected.push_back(tab->_isSelected && tab->activateButton->activeSelf());
        return selected;
    }
};

// Loads the scene directly and stops at the first frame in which the pager holds a page, so that
// the split of the build over frames can be seen.
TEST_F(HomePageTest, FiveLessonsArePlacedAThousandApartThreeInTheFirstFrame) {
    engine::SceneManager::LoadScene("ChooseExperience");
    ASSERT_TRUE(RunUntil(
        [] {
            auto* home = engine::UiDriver::FindByPath("HomePage");
            return home && !home->GetComponent<ExperimentInfoPage>()->experimentPageNavigation->list.empty();
        },
        30.0));
    // Three is kPagesPerFrame; the single Step below then lets the routine make lessons 3 and 4.
    EXPECT_EQ(Lessons().list.size(), 3u) << "three lesson pages in the first frame";
    Step();
    ASSERT_EQ(Lessons().list.size(), 5u) << "the other two in the next";
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(Lessons().list[i]->transform().localPosition().x, 1000.0f * static_cast<float>(i));
    // The tabs: the course list reversed, "همه" last.
    ASSERT_EQ(Home()._tabs.size(), 5u);
    EXPECT_EQ(Home()._tabs.back()->lessonName, "همه");
    EXPECT_EQ(Home()._tabs.front()->lessonName, "علوم زمین");
    // The cards' pictures are still on their way: let them land before the test ends.
    ASSERT_TRUE(RunUntil([] { return !LoadingShown(); }, 60.0));
    Advance(1.0);
}

// Covers the end state of a build: tab 0 selected, its colour on the background, and its page
// alone active among the five.
TEST_F(HomePageTest, AfterABuildTheFirstTabAloneIsSelected) {
    LoadMenu();
    EXPECT_EQ(SelectedTabs(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Home().CategoryBackGroundColor->color(), Home()._tabs[0]->_lessonModel.BackGroundColor);
    EXPECT_EQ(Lessons()._currentIndex, 0);
    EXPECT_TRUE(Lessons().list[0]->gameObject().activeSelf());
    // SetupExperimentData leaves only page index 0 active, so pages 1 to 4 must be hidden although
    // GenerateItems activates each copy first.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_FALSE(Lessons().list[i]->gameObject().activeSelf()) << i;
    // The "همه" page lists every entry, cards alternating from the left template; the first has no line.
    auto* all = dynamic_cast<ExperimentsPage*>(Lessons().list[4].Get());
    ASSERT_NE(all, nullptr);
    const std::size_t entries = standin::DefaultRoadmap().size();
    // Comparing both the models and the child count shows that each entry also got its card.
    EXPECT_EQ(all->_models.size(), entries);
    EXPECT_EQ(all->experimentParent->childCount(), static_cast<int>(entries));
    auto* first = all->experimentParent->GetChild(0)
                      ->gameObject()
                      .GetComponent<meta::ChooseExperiment::SingleExperimentPresenter>();
    auto* second = all->experimentParent->GetChild(1)
                       ->gameObject()
                       .GetComponent<meta::ChooseExperiment::SingleExperimentPresenter>();
    EXPECT_FALSE(first->roadMap[0]->activeSelf()) << "the first card has no line";
    EXPECT_TRUE(second->roadMap[0]->activeSelf());
}

TEST_F(HomePageTest, TheThirdTabSlidesTheLessonsAndDeselectsTheOthers) {
    LoadMenu();
    ASSERT_TRUE(engine::UiDriver::Click(Home()._tabs[2]->gameObject()));
    Advance(0.6);
    // Page 2 was placed at x = 2 * 1000, so the pager itself has to move to -2000 to bring it into
    // view.
    EXPECT_FLOAT_EQ(Lessons().transform().localPosition().x, -2000.0f);
    EXPECT_EQ(SelectedTabs(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(Home().CategoryBackGroundColor->color(), Home()._tabs[2]->_lessonModel.BackGroundColor);
    // Selects the same tab directly, without a click; the position must be unchanged after the
    // same waiting time.
    Home()._tabs[2]->SelectButton();
    Advance(0.6);
    EXPECT_FLOAT_EQ(Lessons().transform().localPosition().x, -2000.0f) << "the chosen tab again does nothing";
}

TEST_F(HomePageTest, APullRebuildsEveryPageAndRaisesOneCoinEventOfZero) {
    LoadMenu();
    // A ref to the old tab tells a real rebuild from an untouched page, since the number of tabs
    // is five before and after.
    const engine::Ref<CategoryButton> oldTab(*Home()._tabs[0]);
    const std::size_t fetches = server().RequestsTo("/roadmap-v2").size();
    auto* page = dynamic_cast<ExperimentsPage*>(Lessons().list[0].Get());
    // The student pulls the shown lesson's list down from its top, past the threshold.
    const std::string list = engine::UiDriver::PathOf(page->scrollView->gameObject());
    // Twice the threshold, downwards, so the pull clearly counts as a refresh.
    ASSERT_TRUE(engine::UiDriver::DragBy(list, {0, -2 * page->scrollView->pullThreshold}));
    EXPECT_EQ(bus.coins, std::vector<int>{0});
    ASSERT_TRUE(
        RunUntil([&] { return !oldTab.IsAlive() && Home()._tabs.size() == 5 && !LoadingShown(); }, 20.0));
    // Exactly one more request: the pull leads to one BuildRoadMap, not to one per lesson page.
    EXPECT_EQ(server().RequestsTo("/roadmap-v2").size(), fetches + 1);
    EXPECT_EQ(Lessons().list.size(), 5u);
}

// Sends the event through the real event manager, so the page's subscription is covered along with
// OnEvent.
TEST_F(HomePageTest, ComingBackFromThePanelRebuilds) {
    LoadMenu();
    const std::size_t fetches = server().RequestsTo("/roadmap-v2").size();
    ServiceLocator::FindService<IEventManager>()->Propagate(BackToRoadMap());
    EXPECT_TRUE(log().Contains("Finish quest event received"));
    ASSERT_TRUE(RunUntil(
        [&] { return server().RequestsTo("/roadmap-v2").size() == fetches + 1 && !LoadingShown(); }));
    ASSERT_TRUE(RunUntil([&] { return Home()._tabs.size() == 5; }));
}

// The scripted 500 makes BuildRoadMap leave through its catch, before DestroyAllButtons, so the
// very same tab object must still be alive.
TEST_F(HomePageTest, AFailedFetchKeepsTheRoadMapShown) {
    LoadMenu();
    const engine::Ref<CategoryButton> tab(*Home()._tabs[0]);
    server().Script("GET", "/roadmap-v2", standin::ScriptedReply::Json(500, {{"message", "down"}}));
    ServiceLocator::FindService<IEventManager>()->Propagate(BackToRoadMap());
    Advance(2.0);
    EXPECT_TRUE(tab.IsAlive());
    EXPECT_EQ(Home()._tabs.size(), 5u);
    EXPECT_EQ(Lessons().list.size(), 5u);
    // Together with the 2 s above, 12 s have passed, which is beyond kLoadingTimeout.
    // SetSliderPlace never started for this rebuild, so only the timeout can close the overlay.
    Advance(10.0);
    EXPECT_FALSE(LoadingShown()) << "the overlay goes by itself";
}

// With nothing stored, StartPage returns before its lookup. The missing log line shows that the
// awards code was not even reached, rather than reached with an empty list.
TEST_F(HomePageTest, AStartWithoutAStoredChoiceOpensNeitherPanelNorAwards) {
    LoadMenu();
    Advance(1.0);
    EXPECT_TRUE(server().RequestsTo("/experiments-v2/A").empty());
    EXPECT_TRUE(awards.empty());
    EXPECT_FALSE(log().Contains("this is count of award data"));
}

TEST_F(HomePageTest, AStoredChoiceReopensItsPanelThenTheAwards) {
    // Both values must be stored before the menu loads, because StartPage reads the choice only
    // once, at the start.
    Data().SetValue<SelectedExperiment>("rm-1");
    Data().GetValue<AwardedBadgeData>().AddItem(AwardedBadge{});
    LoadMenu();
    ASSERT_TRUE(RunUntil([] { return Panel().isOpened(); }));
    EXPECT_EQ(Panel()._roadmapModel.id, "rm-1");
    // One showing with one badge; each element of awards is the badge count of one showing.
    EXPECT_EQ(awards, std::vector<std::size_t>{1});
    EXPECT_TRUE(log().Contains("this is count of award data 1"));
    ServiceLocator::FindService<IEventManager>()->Propagate(CheckAward());
    EXPECT_TRUE(log().Contains("Check award event received"));
    // CheckAward shows the awards a second time without another start of the page.
    EXPECT_EQ(awards.size(), 2u);
}

// The id is not empty, so the lookup does run; it is the search through the entries that finds
// nothing and leaves the panel closed.
TEST_F(HomePageTest, AStoredChoiceThatMatchesNoEntryOpensNothing) {
    Data().SetValue<SelectedExperiment>("rm-404");
    LoadMenu();
    Advance(1.0);
    EXPECT_FALSE(Panel().isOpened());
    EXPECT_TRUE(server().RequestsTo("/experiments-v2/A").empty());
}

}  // namespace
}  // namespace lab
