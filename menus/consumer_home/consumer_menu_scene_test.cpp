// The consumer menu scene as its document builds it: the pager's five slots with the achievements
// page at 2 and the report card at 4 (tabs open them), the empty places other pages and the status
// bar take, the worlds panel that opens by itself once per process, and the first build of the home
// page with the world shown first.
#include <gtest/gtest.h>

#include "menus/achievements/achievement_page.h"
#include "menus/consumer_home/consumer_menu_fixture.h"
#include "menus/leader_board/leader_board_page.h"
#include "menus/report_card/karname_page.h"
#include "menus/study_closet/study_closet_page.h"

namespace lab {
namespace {

class ConsumerMenuSceneTest : public testing::ConsumerMenuTest {
  protected:
    static PageNavigationController& Pager() {
        return *engine::UiDriver::FindByPath("Canvas/Menu/Pages")->GetComponent<PageNavigationController>();
    }
    static float BodyY() { return Panel().transform().GetChild(0)->localPosition().y; }
};

TEST_F(ConsumerMenuSceneTest, TheFivePagesSitInTheirSlotsAndTheTabsOpenThem) {
    LoadMenu();
    auto& pager = Pager();
    ASSERT_EQ(pager.list.size(), 5u);
    EXPECT_EQ(pager.list[0].Get(), &Home());
    EXPECT_NE(dynamic_cast<LeaderBoardPage*>(pager.list[1].Get()), nullptr);
    EXPECT_NE(dynamic_cast<B2C::Navigation::Page::Achievement*>(pager.list[2].Get()), nullptr);
    EXPECT_NE(dynamic_cast<StudyClosetPage*>(pager.list[3].Get()), nullptr);
    EXPECT_NE(dynamic_cast<KarnamePage*>(pager.list[4].Get()), nullptr);
    for (const char* place :
         {"Canvas/Menu/Pages/LeaderBoardPage", "Canvas/Menu/Pages/StudyClosetPage", "Canvas/Menu/StatusBar"})
        EXPECT_NE(engine::UiDriver::FindByPath(place), nullptr) << place;

    Panel().ClosePanel();
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("Canvas/Menu/TabBar/Tab2"));
    Advance(0.6);
    EXPECT_EQ(pager._currentIndex, 2);
    EXPECT_TRUE(pager.list[2]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(pager.transform().localPosition().x, -pager.list[2]->transform().localPosition().x);
    ASSERT_TRUE(RunUntil([] { return !LoadingShown(); }, 20.0));
    EXPECT_FALSE(Home().gameObject().activeSelf()) << "the page left is put away";
    EXPECT_FALSE(server().RequestsTo("/badges").empty()) << "the achievements page fetched its badges";

    ASSERT_TRUE(engine::UiDriver::Click("Canvas/Menu/TabBar/Tab4"));
    Advance(0.6);
    EXPECT_EQ(pager._currentIndex, 4);
    EXPECT_TRUE(pager.list[4]->gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([] { return !LoadingShown(); }, 20.0));
    EXPECT_FALSE(server().RequestsTo("/user-stats/experiments").empty())
        << "the report card fetched its rows";
}

TEST_F(ConsumerMenuSceneTest, TheFirstMenuOfTheProcessOpensTheWorldsPanelAndALaterOneDoesNot) {
    LoadMenu();
    Advance(0.6);
    EXPECT_TRUE(log().Contains("Show Panel ChangeWorld"));
    EXPECT_FLOAT_EQ(BodyY(), 0.0f);
    EXPECT_FALSE(engine::UiDriver::FindByPath("Canvas/Menu")->activeSelf())
        << "the menu hides under the panel";
    EXPECT_EQ(Data().GetValue<OpenApp>().Value, 0);

    // Back from an experiment: the menu scene again, the panel stays down.
    LoadMenu();
    Advance(0.6);
    EXPECT_FLOAT_EQ(BodyY(), WorldPresenter::kHiddenY);
    EXPECT_TRUE(engine::UiDriver::FindByPath("Canvas/Menu")->activeSelf());
}

TEST_F(ConsumerMenuSceneTest, TheFirstBuildShowsWorldZeroWithItsProgress) {
    standin::SetExperimentProgress(server().Store(), kUser, standin::NewtonExperimentId, 2);
    LoadMenu();
    EXPECT_EQ(Home().activeWorld, 0) << "no world was chosen yet";
    ASSERT_TRUE(RunUntil([] { return Home().worldHeader->textTitle->text() == Worlds()[0].Slug; }));
    const auto cards = ShownCards();
    ASSERT_EQ(cards.size(), Worlds()[kMotion].ExperimentsData.size());
    EXPECT_EQ(cards[1]->title->text(), "قانون دوم نیوتن");
    EXPECT_EQ(Home().progress[1], 2);
    EXPECT_EQ(server().RequestsTo("/world/world-motion/progress").size(), 1u);
    EXPECT_TRUE(ShownSchoolCards().empty());
    EXPECT_TRUE(awards.empty());
    EXPECT_TRUE(log().Contains("this is count of award data 0"));
}

}  // namespace
}  // namespace lab
