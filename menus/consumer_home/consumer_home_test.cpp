// The consumer home page in its scene: the world it shows first and after a change, the cards (stars,
// tutorials, school cards), the progress it reads, builds that fail, overlap or find no world, the
// reopening of the experiment chosen last and what a card's tap leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/consumer_home/consumer_menu_fixture.h"
#include "standin/content_shelf.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// Its tests load the menu themselves, so that each can first change the stored worlds, the
// progress or the scripted replies that the first build will read.
class ConsumerHomeTest : public testing::ConsumerMenuTest {
  protected:
    void SetUp() override {
        // The fixture signs the user in and stores the worlds before the catalogue is added. The
        // size given below is the number the offer tests expect after the experiment's id.
        ConsumerMenuTest::SetUp();
        // The content of every world's experiments, as the catalogue sizes it.
        standin::ContentShelf(server().Store())
            .PutCatalog({{"version", 1},
                         {"keys", {{"SampleLab", {{"bundle", "placeholder.bundle"}}}}},
                         {"bundles",
                          {{"placeholder.bundle", {{"size", 5767168}, {"sha256", std::string(64, 'a')}}}}}});
    }

    static std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (auto* card : ShownCards()) titles.push_back(card->title->text());
        return titles;
    }
    // Which star slots and stars a card shows: "s" a slot with its star, "_" a slot alone, "." neither.
    static std::string Stars(const B2C::Meta::ExperimentPage::SingleExperimentPresenter& card) {
        // The slot is the star's parent. A hidden slot gives "." whatever the star's own flag
        // says, so two stars out of three read "ss_".
        std::string shown;
        for (const auto& star : card.startList)
            shown += !star->transform().parent()->gameObject().activeSelf() ? '.'
                     : star->activeSelf()                                   ? 's'
                                                                            : '_';
        return shown;
    }
    // Changes a copy and stores it as a new list. The page keeps showing its old cards until the
    // next LoadMenu or ChangeTab reads the store.
    void ReplaceWorlds(const std::function<void(std::vector<ExperienceItem>&)>& change) {
        auto worlds = Worlds();
        change(worlds);
        Data().SetValue<WorldData>(std::make_shared<std::vector<ExperienceItem>>(std::move(worlds)));
    }
    // Waits for the stored index only, which Rebuild writes before it fetches the progress. The
    // cards may still be the previous world's when this returns.
    static void Switch(int world) {
        Home().ChangeTab(world);
        ASSERT_TRUE(RunUntil([world] { return Data().GetValue<ActiveWorldIndex>().Value == world; }));
    }
};

TEST_F(ConsumerHomeTest, TutorialsHaveNoStarSlotsAndOthersShowTheirProgressInStars) {
    standin::SetExperimentProgress(server().Store(), kUser, standin::NewtonExperimentId, 2);
    // A progress above three still fills just the three slots there are, as the "sss" below shows.
    standin::SetExperimentProgress(server().Store(), kUser, standin::PendulumExperimentId, 7);
    LoadMenu();
    const auto cards = ShownCards();
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(Stars(*cards[0]), "...") << "Tutorial3D";
    EXPECT_EQ(Stars(*cards[1]), "ss_");
    EXPECT_EQ(Stars(*cards[2]), "sss");
    EXPECT_EQ(Stars(*cards[3]), "___");
    // The card is up before its preview image, so the image is awaited before the loading item is
    // expected to be gone.
    ASSERT_TRUE(RunUntil([&] { return cards[3]->experimentImage->gameObject().activeSelf(); }));
    EXPECT_FALSE(cards[3]->LoadingItem->activeSelf());
}

TEST_F(ConsumerHomeTest, AnExperimentTheProgressDoesNotListKeepsItsOwn) {
    standin::SetExperimentProgress(server().Store(), kUser, standin::PendulumExperimentId, 1);
    // The worlds stored by SetUp were fetched before the progress was set, so they must be fetched
    // again to carry the 1.
    StoreWorlds();  // the worlds now carry the pendulum's own progress
    server().Script(
        "GET", "/world/world-motion/progress",
        ScriptedReply::Json(
            200, {{"worldId", "world-motion"},
                  {"experiments", {{{"experimentId", standin::NewtonExperimentId}, {"progress", 3}}}}}));
    LoadMenu();
    // Newton takes the reply's 3 over its own value, the pendulum keeps its own 1, and the other
    // two keep 0. Three of four experiments are missing from the reply, hence three log lines.
    EXPECT_EQ(Home().progress, (std::vector<int>{0, 3, 1, 0}));
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "No experiment found"), 3u);
}

TEST_F(ConsumerHomeTest, TheWorldChosenLastIsShownWhenTheMenuComesBack) {
    LoadMenu();
    Switch(kLab);
    // The scene is loaded anew, so the world can only come from the stored index.
    LoadMenu();  // back from an experiment
    EXPECT_EQ(Home().activeWorld, kLab);
    ASSERT_TRUE(RunUntil([] { return Home().worldHeader->textTitle->text() == "آزمایشگاه بزرگ"; }));
    EXPECT_EQ(ShownCards().size(), 31u);
}

TEST_F(ConsumerHomeTest, AStoredWorldOutsideTheListShowsWorldZero) {
    // 17 is past the end of the list, so SetUp falls back to 0.
    Data().SetValue<ActiveWorldIndex>(17);
    LoadMenu();
    EXPECT_EQ(Home().activeWorld, 0);
    EXPECT_EQ(Titles().front(), "آموزش محیط سه‌بعدی");
}

// LoadMenu itself checks the overlay: it fails unless the build logs its end and the overlay goes.
TEST_F(ConsumerHomeTest, WithNoWorldTheListIsEmptyAndTheOverlayStillCloses) {
    Data().SetValue<WorldData>(std::make_shared<std::vector<ExperienceItem>>());
    LoadMenu();
    EXPECT_TRUE(ShownCards().empty());
    EXPECT_TRUE(ShownSchoolCards().empty());
    EXPECT_TRUE(Panel().worldItems.empty());
}

TEST_F(ConsumerHomeTest, TheSchoolWorldTakesSchoolCardsByItsTitleFirstAndByItsFlagLater) {
    Data().SetValue<ActiveWorldIndex>(kSchool);
    // The title still marks the world as a school while the flag now denies it, so the card type
    // shows which of the two a build went by.
    ReplaceWorlds([](auto& worlds) { worlds[kSchool].isSchool = false; });
    LoadMenu();
    auto school = ShownSchoolCards();
    ASSERT_EQ(school.size(), 1u) << "the first build goes by the title";
    EXPECT_TRUE(ShownCards().empty());
    EXPECT_EQ(school[0]->index->text(), "1");
    EXPECT_FALSE(school[0]->roadMap[0]->activeSelf()) << "the first card has no line";
    EXPECT_EQ(school[0]->_model.id, standin::SchoolLensExperimentId);

    // The index stays the same, but ChangeTab goes through Rebuild, which reads the flag.
    Home().ChangeTab(kSchool);
    ASSERT_TRUE(RunUntil([] { return ShownCards().size() == 1; })) << "a later build goes by the flag";
    EXPECT_TRUE(ShownSchoolCards().empty());

    ReplaceWorlds([](auto& worlds) { worlds[kSchool].isSchool = true; });
    Home().ChangeTab(kSchool);
    ASSERT_TRUE(RunUntil([] { return ShownSchoolCards().size() == 1; }));

    // Its button runs the page's road only: one probe, one offer.
    Panel().ClosePanel();
    // Gives the worlds panel time to go, since the menu is hidden while it is open and the card
    // has to be tapped.
    Advance(0.6);
    const std::size_t probes = server().RequestsTo("/health").size();
    ASSERT_TRUE(engine::UiDriver::Click(ShownSchoolCards()[0]->experimentButton->gameObject()));
    ASSERT_TRUE(RunUntil([&] { return !offers.empty(); }));
    // The extra half second lets a second probe or offer turn up, which the exact counts below
    // would catch.
    Advance(0.5);
    EXPECT_EQ(server().RequestsTo("/health").size(), probes + 1);
    EXPECT_EQ(offers, std::vector<std::string>{std::string(standin::SchoolLensExperimentId) + " 5767168"});
}

TEST_F(ConsumerHomeTest, AnEmptyWorldShowsNoCard) {
    ReplaceWorlds([](auto& worlds) {
        ExperienceItem empty;
        empty.Id = "world-empty";
        empty.Slug = "جهان خالی";
        worlds.push_back(empty);
    });
    // Without a successful reply the build would stop early and leave the old cards in place, so
    // the unseeded world gets a scripted one.
    server().Script(
        "GET", "/world/world-empty/progress",
        ScriptedReply::Json(200, {{"worldId", "world-empty"}, {"experiments", nlohmann::json::array()}}));
    LoadMenu();
    ASSERT_FALSE(ShownCards().empty());
    Home().ChangeTab(static_cast<int>(Worlds().size()) - 1);
    ASSERT_TRUE(RunUntil([] { return ShownCards().empty(); }));
    EXPECT_TRUE(ShownSchoolCards().empty());
}

TEST_F(ConsumerHomeTest, OnlyTheNewestOfOverlappingBuildsApplies) {
    LoadMenu();
    // Holds back the lab's answer once, so the later request for the motion world is answered
    // first.
    server().Script("GET", "/world/world-lab/progress",
                    ScriptedReply::Delay(std::chrono::milliseconds(500)).Times(1));
    Home().ChangeTab(kLab);
    Home().ChangeTab(kMotion);
    ASSERT_TRUE(RunUntil([this] { return server().RequestsTo("/world/world-lab/progress").size() == 1; }));
    // Runs well past the 500 ms delay, so the lab's late answer has come in and been dropped. Had
    // it been applied, there would be 31 cards instead of 4.
    Advance(1.5);
    EXPECT_EQ(Home().activeWorld, kMotion);
    EXPECT_EQ(Titles().size(), 4u) << "the world chosen last, not the answer that came last";
    EXPECT_EQ(Home().experimentList.size(), 4u);
    EXPECT_EQ(Home().progress.size(), 4u);
}

TEST_F(ConsumerHomeTest, AFailedProgressLeavesTheListAndTheOverlayGoesByItself) {
    server().Script("GET", "/world/world-motion/progress", ScriptedReply::Close());
    // LoadMenu cannot be used here: it waits for "Load all file", which a failed build does not
    // log.
    engine::SceneManager::LoadScene("ChooseExperienceB2C");
    Advance(2.0);
    EXPECT_TRUE(LoadingShown());
    EXPECT_TRUE(ShownCards().empty());
    EXPECT_FALSE(log().Contains("Load all file"));
    EXPECT_FALSE(log().Contains("this is count of award data")) << "no award check";
    // Together with the 2 seconds above this makes 11, past the 0.1 s start delay plus the
    // overlay's 10 s timeout.
    Advance(9.0);
    EXPECT_FALSE(LoadingShown());
}

TEST_F(ConsumerHomeTest, TheExperimentChosenLastReopensItsPanelAtOnce) {
    Data().SetValue<SelectedExperiment>(standin::NewtonExperimentId);
    Data().GetValue<DownloadedExperiment>().AddItem(standin::NewtonExperimentId);
    Data().SetValue<IsExperimentStart>(1);
    // The first menu of a process leaves this value behind, and with it the worlds panel stays
    // down.
    Data().SetValue<OpenApp>(0);
    LoadMenu();
    ASSERT_TRUE(RunUntil([] { return DetailPanel().isOpened(); }, 30.0));
    EXPECT_FLOAT_EQ(DetailPanel().transform().localPosition().y, 0.0f) << "no slide";
    EXPECT_EQ(DetailPanel()._roadmapModel.id, standin::NewtonExperimentId);
    // RunRoad puts 65 and 100 into every model, whichever experiment was chosen.
    EXPECT_EQ(Home()._model.time, 65);
    EXPECT_EQ(Home()._model.coin, 100);
    EXPECT_TRUE(offers.empty());
}

TEST_F(ConsumerHomeTest, AChosenExperimentOutsideTheWorldReopensNothing) {
    // This experiment belongs to another world, and the reopening searches the active one only. No
    // health probe means that the road did not even start.
    Data().SetValue<SelectedExperiment>(standin::GasLawsExperimentId);
    LoadMenu();
    Advance(1.0);
    EXPECT_TRUE(server().RequestsTo("/health").empty());
    EXPECT_FALSE(DetailPanel().isOpened());
}

TEST_F(ConsumerHomeTest, ACardLeadsToTheDownloadOfferAndAFinishedDownloadToThePanel) {
    Data().SetValue<OpenApp>(0);
    LoadMenu();
    ASSERT_TRUE(engine::UiDriver::Click(ShownCards()[1]->button->gameObject()));
    ASSERT_TRUE(RunUntil([&] { return !offers.empty(); }));
    EXPECT_EQ(offers, std::vector<std::string>{std::string(standin::NewtonExperimentId) + " 5767168"});
    EXPECT_TRUE(log().Contains("Unique Name :SampleLab"));
    EXPECT_EQ(Data().GetValue<SelectedExperiment>().Text(), standin::NewtonExperimentId);
    EXPECT_EQ(Data().GetValue<SelectedExperimentId>().Text(), standin::NewtonExperimentId);
    // The download popup is recorded instead of opened, so the test reports the finished download
    // itself.
    finishDownload();
    ASSERT_TRUE(RunUntil([] { return DetailPanel().isOpened(); }, 30.0));
    EXPECT_EQ(DetailPanel()._roadmapModel.id, standin::NewtonExperimentId);
}

TEST_F(ConsumerHomeTest, AReturnFromThePanelRebuildsTheSameWorldAndAwardsAreShown) {
    Data().GetValue<AwardedBadgeData>().AddItem(AwardedBadge{});
    LoadMenu();
    EXPECT_EQ(awards, std::vector<std::size_t>{1});
    // Counted after the first build, so that the event must add exactly one fetch.
    const std::size_t fetches = server().RequestsTo("/world/world-motion/progress").size();
    ServiceLocator::FindService<IEventManager>()->Propagate(BackToRoadMap());
    ASSERT_TRUE(
        RunUntil([&] { return server().RequestsTo("/world/world-motion/progress").size() == fetches + 1; }));
    EXPECT_EQ(Data().GetValue<ActiveWorldIndex>().Value, kMotion);
    // A rebuild does not look at the awards, so the second entry can only come from this event,
    // which is handled before Propagate returns.
    ServiceLocator::FindService<IEventManager>()->Propagate(CheckAward());
    EXPECT_TRUE(log().Contains("Check award event received"));
    EXPECT_EQ(awards.size(), 2u);
}

}  // namespace
}  // namespace lab
