// The leader board and the study closet as pages of the school menu scene: reached by their tabs,
// and the closet opened first, with its item's popup, when the student comes back from an item's
// scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/achievements/achievement_test_fixture.h"
#include "menus/leader_board/leader_board_item_presenter.h"
#include "menus/leader_board/leader_board_page.h"
#include "menus/menu_scene_fixture.h"
#include "menus/study_closet/study_closet_page.h"

namespace lab {
namespace {

class MenuPagesTest : public testing::MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        menu_popups::SetClosetItemOpener(
            [this](const StudyClosetItemModel& item) { items.push_back(item.sceneName); });
    }
    void TearDown() override {
        // The tiles' pictures are still on their way; frames that wait for the network let them land.
        RunUntil([] { return false; }, 0.5);
        menu_popups::SetClosetItemOpener(nullptr);
        MenuSceneTest::TearDown();
    }

    template <class Page>
    static Page& PageNamed(const std::string& name) {
        return *engine::UiDriver::FindByPath("Canvas/Menu/Pages/" + name)->GetComponent<Page>();
    }
    static std::size_t VisibleTiles() {
        std::size_t shown = 0;
        for (const auto& tile :
             PageNamed<StudyClosetPage>("StudyClosetPage").studyClosetPresenter->_studyClosetItems)
            if (tile.IsAlive() && tile->gameObject().activeInHierarchy()) ++shown;
        return shown;
    }

    std::vector<std::string> items;
};

TEST_F(MenuPagesTest, TheTabsLeadToTheLeaderBoardAndTheStudyCloset) {
    LoadMenu();
    ASSERT_TRUE(testing::Tap("Canvas/Menu/TabBar/Tab1"));
    auto& leaders = PageNamed<LeaderBoardPage>("LeaderBoardPage");
    ASSERT_TRUE(RunUntil([&] { return leaders.leaderBoardItemsContainer->childCount() > 0; }));
    EXPECT_TRUE(leaders.gameObject().activeSelf());
    EXPECT_EQ(server().RequestsTo("/users/leaderboard").size(), 1u);

    ASSERT_TRUE(testing::Tap("Canvas/Menu/TabBar/Tab3"));
    ASSERT_TRUE(RunUntil([] { return VisibleTiles() > 0; }));
    ASSERT_TRUE(RunUntil([] { return !LoadingShown(); }, 2.0));
    EXPECT_TRUE(PageNamed<StudyClosetPage>("StudyClosetPage").gameObject().activeSelf());
    EXPECT_TRUE(items.empty());
}

TEST_F(MenuPagesTest, BackFromAnItemsSceneTheClosetOpensWithItsPopup) {
    Data().SetValue<SelectedGanjehID>("SampleLab");
    engine::SceneManager::LoadScene("ChooseExperience");
    ASSERT_TRUE(RunUntil([&] { return !items.empty(); }, 30.0));
    EXPECT_EQ(items, (std::vector<std::string>{"SampleLab"}));
    EXPECT_TRUE(PageNamed<StudyClosetPage>("StudyClosetPage").gameObject().activeSelf());
}

}  // namespace
}  // namespace lab
