// The launch popup and the study-closet item popup: their texts, the timed hand-over to the loading
// dialog and the scene load from content, and what a failed load leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_shell/content_delivery/content_delivery_test_fixture.h"
#include "app_shell/content_delivery/popup_ganje_expriment.h"
#include "app_shell/content_delivery/popup_open_experiment_info.h"
#include "engine/core/scene.h"
#include "engine/ui/ratio_fitter.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "services/video_player/video_player_service.h"

namespace lab {
namespace {

using ::testing::ElementsAre;

using testing::kSampleKey;
constexpr const char* kKey = kSampleKey;

// Seconds become whole minutes with the remainder dropped: 59 gives 0 and 5999 gives 99. A result
// that would need three characters comes out as "5" instead, which happens at 6000 seconds (100
// minutes) and at -600 (-10), while -540 still fits as "-9".
TEST(LaunchTexts, MinutesOfTheMissionTime) {
    const std::pair<int, const char*> cases[] = {
        {600, "10"}, {59, "0"}, {5999, "99"}, {6000, "5"}, {-540, "-9"}, {-600, "5"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Popup_OpenExperimentInfo::MinutesText(seconds), text);
}

// Takes the place of the real player and keeps each name it is asked to open, in order. The
// co_return makes the method a coroutine, which its Task result needs.
class RecordingVideoPlayerService : public VideoPlayerService {
  public:
    engine::Task<> OpenVideoPlayer(std::string videoPlayerName) override {
        opened.push_back(std::move(videoPlayerName));
        co_return;
    }
    std::vector<std::string> opened;
};

class LaunchPopupsTest : public testing::ContentDeliveryTest {
  protected:
    void SetUp() override {
        ContentDeliveryTest::SetUp();
        testing::PublishSampleExperiment(server());
        // An empty scene named "Menu" is the starting point. The tests of failed loads check that
        // it is still the active one afterwards.
        engine::SceneManager::LoadScene("Menu", [](engine::Scene&) {});
        Step();
    }

    // Counts by the base type, so a leftover popup of whatever kind is noticed, not just the one
    // under test.
    std::size_t LivingPopups() const { return Living<BasePopup>().size(); }

    std::string Selected() const {
        return ServiceLocator::FindService<IDataManager>()->GetValue<SelectedGanjehID>().Value.value_or(
            "<none>");
    }

    // The scene is the published key, so an item loads unless the test puts another name in. The
    // id, name and brief are left at their defaults.
    static StudyClosetItemModel Item(std::string type, std::string video, std::vector<std::string> images) {
        StudyClosetItemModel item;
        item.Description = "شرح";
        item.type = std::move(type);
        item.video = std::move(video);
        item.Images = std::move(images);
        item.sceneName = kKey;
        return item;
    }
};

TEST_F(LaunchPopupsTest, TheLaunchPopupShowsMinutesCoinsAndDiamonds) {
    auto* popup = manager->OpenPopup<Popup_OpenExperimentInfo>(true);
    // The time is given in seconds, so 600 shows as 10 minutes. Coins and diamonds show as given.
    popup->Setup(600, 100, 3, kKey);
    EXPECT_EQ(popup->timer->text(), "10");
    EXPECT_EQ(popup->coin->text(), "100");
    EXPECT_EQ(popup->diamond->text(), "3");
}

TEST_F(LaunchPopupsTest, StartWaitsAQuarterSecondThenLoadsBehindTheLoadingDialogAndLeavesNoPopup) {
    engine::Ref<Popup_OpenExperimentInfo> popup = manager->OpenPopup<Popup_OpenExperimentInfo>(true);
    popup->Setup(600, 100, 3, kKey);
    // Lets the opening slide end, so the time measured from the tap holds only the closing wait.
    Advance(0.6);
    const double tapped = Now();
    popup->startButton->onClick.Invoke();
    // A second tap must not start a second load. The single catalog request checked further down
    // is the proof.
    popup->startButton->onClick.Invoke();
    EXPECT_TRUE(popup->isClosing());
    ASSERT_TRUE(RunUntil([&] { return !Living<Popup_LoadingPopup>().empty(); }, 2));
    // Time moves in steps, so the dialog appears at the first step after the wait and the check
    // needs a small tolerance.
    EXPECT_NEAR(Now() - tapped, Popup_OpenExperimentInfo::kCloseWait, 0.015);
    // The load starts once the dialog has slid in (after the launch popup has gone).
    EXPECT_EQ(server().RequestsTo("/storage/addressables/catalog.json").size(), 0u);
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::activeSceneName() == kKey; }, 30));
    // A lower bound: the wait after the tap plus half a second for the dialog to slide in, as the
    // load begins only then.
    EXPECT_GE(Now() - tapped, Popup_OpenExperimentInfo::kCloseWait + 0.5);
    EXPECT_FALSE(popup);
    EXPECT_EQ(server().RequestsTo("/storage/addressables/catalog.json").size(), 1u);
    Advance(0.6);
    EXPECT_EQ(LivingPopups(), 0u);
}

TEST_F(LaunchPopupsTest, AFailedLoadIsLoggedClosesEveryPopupAndStaysInTheMenu) {
    auto* popup = manager->OpenPopup<Popup_OpenExperimentInfo>(true);
    popup->Setup(60, 1, 1, "NoSuchExperiment");
    // Called directly, without the button. The numbers given to Setup play no part in this test,
    // only the unknown key does.
    popup->StartExperiment();
    ASSERT_TRUE(RunUntil([&] { return log().Contains("could not be loaded"); }, 10));
    EXPECT_TRUE(log().Contains("NoSuchExperiment"));
    Advance(0.6);
    EXPECT_EQ(LivingPopups(), 0u);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
}

// The type and the video address decide which controls show. The picture and the video controls
// exclude each other, and an experiment keeps its start controls even when it has no picture.
TEST_F(LaunchPopupsTest, TheItemPopupShowsControlsByTypeAndVideo) {
    struct Case {
        const char* why;
        StudyClosetItemModel item;
        bool experimentControls;
        bool videoControls;
    };
    const std::string picture = server().BaseUrl() + "/pictures/closet.png";
    const Case cases[] = {
        {"an experiment with a picture", Item("experiment", "", {picture}), true, false},
        {"a video item", Item("video", "http://127.0.0.1:1/media/closet.mp4", {picture}), false, true},
        {"an experiment without a picture", Item("experiment", "", {}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto* popup = manager->OpenPopup<Popup_GanjeExpriment>(false);
        // The task is not awaited, so the checks that follow directly also require Setup to fill
        // in texts and controls before it waits for the picture.
        popup->Setup(c.item).Forget();
        EXPECT_EQ(popup->descriptionText->text(), "شرح");
        EXPECT_EQ(popup->experimentButtons->activeSelf(), c.experimentControls);
        EXPECT_EQ(popup->videoObjects[0]->activeSelf(), c.videoControls);
        EXPECT_EQ(popup->imagePic->gameObject().activeSelf(), !c.videoControls);
        // Only an item with a picture gets a texture from the server. Waiting in the third case
        // would run into the time limit.
        if (!c.videoControls && !c.item.Images.empty()) {
            ASSERT_TRUE(RunUntil([&] { return popup->imagePic->texture() != nullptr; }));
            EXPECT_FLOAT_EQ(
                popup->imagePic->gameObject().GetComponent<engine::AspectRatioFitter>()->aspectRatio(), 1.5f);
        }
        manager->RemoveAllPopups();
        Advance(0.6);
    }
}

TEST_F(LaunchPopupsTest, TheVideoButtonHandsTheAddressOver) {
    auto videos = std::make_shared<RecordingVideoPlayerService>();
    // Registered before the tap, so that the popup finds this recorder when it looks for the
    // player.
    ServiceLocator::RegisterService<VideoPlayerService>(videos);
    auto* popup = manager->OpenPopup<Popup_GanjeExpriment>(false);
    // With no images there is no picture to fetch, and the test depends on the address alone.
    popup->Setup(Item("video", "http://127.0.0.1:1/media/closet.mp4", {})).Forget();
    popup->startVideo->onClick.Invoke();
    EXPECT_THAT(videos->opened, ElementsAre("http://127.0.0.1:1/media/closet.mp4"));
}

TEST_F(LaunchPopupsTest, StartingAnItemLoadsItsSceneAndRemembersIt) {
    engine::Ref<Popup_GanjeExpriment> popup = manager->OpenPopup<Popup_GanjeExpriment>(false);
    popup->Setup(Item("experiment", "", {server().BaseUrl() + "/pictures/closet.png"})).Forget();
    // The start button works before the picture has arrived.
    popup->startExperiment->onClick.Invoke();
    // The loading dialog is there right after the tap. Unlike the launch popup, this one has no
    // quarter-second wait before it.
    EXPECT_EQ(Living<Popup_LoadingPopup>().size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::activeSceneName() == kKey; }, 30));
    Advance(0.6);
    EXPECT_EQ(Selected(), kKey);
    // Both the item popup and the loading dialog must be gone once the new scene is active.
    EXPECT_EQ(LivingPopups(), 0u);
}

TEST_F(LaunchPopupsTest, AFailedItemLoadIsLoggedAndStillRemembersTheItem) {
    // Announced before the load starts, because the error is logged while the test is running.
    ExpectError("[StartExperiment] Failed to load scene 'Missing': Scene load failed: Missing");
    engine::Ref<Popup_GanjeExpriment> popup = manager->OpenPopup<Popup_GanjeExpriment>(false);
    StudyClosetItemModel item = Item("experiment", "", {});
    item.sceneName = "Missing";
    popup->Setup(item).Forget();
    popup->startExperiment->onClick.Invoke();
    // The selection is stored even though the load failed, and the test uses it as the sign that
    // the attempt is over.
    ASSERT_TRUE(RunUntil([&] { return Selected() == "Missing"; }, 10));
    EXPECT_TRUE(popup->isClosing());
    Advance(0.6);
    EXPECT_EQ(LivingPopups(), 0u);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");

    // Back from a reopened item forgets it.
    engine::Ref<Popup_GanjeExpriment> again = manager->OpenPopup<Popup_GanjeExpriment>(false);
    // Called on a popup that never had Setup, so going back must not depend on an item being
    // present.
    again->BackFromIt();
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(again->isClosing());
}

}  // namespace
}  // namespace lab
