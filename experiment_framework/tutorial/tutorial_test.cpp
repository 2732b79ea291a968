/*
 * Checks the tutorial parts one by one, without loading the packed tutorial scenes. The first
 * tests cover how a TutorialCanvasManager finds targets by id, steps through a panel and fills its
 * finish panel, and which text a step falls back on. The later ones open a FirstTutorial on a
 * fresh HUD, scene after scene, and check which help panel appears. What carries over between
 * those scenes is the flags in PreferenceStore and the static view mode, so the order of opening,
 * closing and leaving matters. Video buttons run against fake services that are registered before
 * the HUD opens.
 */
#include "experiment_framework/tutorial/first_tutorial.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/delay.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/device/url_opener.h"
#include "engine/storage/preference_store.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/tutorial/tutorial_canvas_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "services/tutorial_video/tutorial_video_service.h"
#include "services/video_player/video_player_service.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::PreferenceStore;
using engine::UiDriver;

// Sets the step's own Text, which wins over the device texts in MainText.
TutorialStepData MakeStep(std::string title, std::string text, std::string confirm) {
    TutorialStepData step;
    step.TitleText = std::move(title);
    step.Text = std::move(text);
    step.ConfirmButtonText = std::move(confirm);
    return step;
}

// Leaves Text empty, so that MainText has to choose among the four device texts given here.
TutorialStepData Texts(std::string lessDetection, std::string baseDetection, std::string lessStep,
                       std::string baseStep) {
    TutorialStepData step;
    step.MarkerlessDetectionText = std::move(lessDetection);
    step.MarkerbaseDetectionText = std::move(baseDetection);
    step.MarkerlessStepText = std::move(lessStep);
    step.MarkerbaseStepText = std::move(baseStep);
    return step;
}

class TutorialTargetsTest : public lab::testing::LabTest {};

// The ids are assigned after AddComponent and before Step, so the lookups that follow see them. An
// object whose id stays empty cannot be found, not even by asking for the empty id.
TEST_F(TutorialTargetsTest, SceneObjectsRegisterByIdAndResolveInIdOrder) {
    auto& manager = GameObject::Create("TutorialCanvas").AddComponent<TutorialCanvasManager>();
    auto& a = GameObject::Create("A");
    a.AddComponent<TutorialObject>()._id = "a";
    auto& b = GameObject::Create("B");
    b.AddComponent<TutorialObject>()._id = "b";
    auto& unnamed = GameObject::Create("Unnamed");
    unnamed.AddComponent<TutorialObject>();
    Step();
    EXPECT_EQ(manager.ResolveTarget("a"), &a);
    EXPECT_EQ(manager.ResolveTarget(""), nullptr);
    EXPECT_EQ(manager.ResolveTarget("missing"), nullptr);
    const std::vector<std::string> ids{"b", "missing", "a"};
    // The result follows the order of the ids asked for, not the order of creation, and leaves out
    // unknown ids: b, missing, a gives two objects, b then a. A null list gives an empty result.
    EXPECT_EQ(manager.ResolveTargets(&ids), (std::vector<GameObject*>{&b, &a}));
    EXPECT_TRUE(manager.ResolveTargets(nullptr).empty());

    auto& newer = GameObject::Create("NewerA");
    manager.RegisterTarget("a", newer);
    EXPECT_EQ(manager.ResolveTarget("a"), &newer) << "a later object replaces an earlier one";
    // By now the id "a" belongs to the newer object. Destroying the old one must drop the entry
    // only if it still points to that object; removing by id alone would lose the new target.
    engine::Object::DestroyImmediate(a);
    EXPECT_EQ(manager.ResolveTarget("a"), &newer) << "the replaced object does not remove its successor";
    engine::Object::DestroyImmediate(b);
    EXPECT_EQ(manager.ResolveTarget("b"), nullptr);
}

// A step panel built in code with two plain steps.
class TutorialPanelTest : public lab::testing::LabTest {
  protected:
    // Builds the smallest panel the manager can work with and wires its fields by hand, then
    // activates the canvas and runs a step.
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        auto& canvas = engine::CreateUiObject("Canvas");
        // The canvas stays inactive while the parts are built, so the manager becomes active only
        // after its fields and step list are set.
        canvas.SetActive(false);
        canvas.AddComponent<engine::Canvas>();
        manager = &canvas.AddComponent<TutorialCanvasManager>();
        auto& group = engine::CreateUiObject("StepPanel", canvas);
        manager->_canvasGroup = &group.AddComponent<engine::CanvasGroup>();
        manager->_titleText = &engine::CreateUiObject("Title", group).AddComponent<engine::Text>();
        manager->_mainTextField = &engine::CreateUiObject("MainText", group).AddComponent<engine::Text>();
        auto& confirm = engine::CreateUiObject("ConfirmButton", group);
        confirm.AddComponent<engine::Image>();
        manager->_confirmButton = &confirm.AddComponent<engine::Button>();
        manager->_confirmButtonText = &engine::CreateUiObject("Label", confirm).AddComponent<engine::Text>();
        auto& finish = engine::CreateUiObject("FinishPanel", canvas);
        // Starts hidden, which lets the panel test prove that confirming the last step does not
        // open it.
        finish.SetActive(false);
        manager->_finishPanelCanvasGroup = &finish.AddComponent<engine::CanvasGroup>();
        manager->_finishPanelTextCoin = &engine::CreateUiObject("Coin", finish).AddComponent<engine::Text>();
        manager->_finishPanelTextDaimond =
            &engine::CreateUiObject("Diamond", finish).AddComponent<engine::Text>();
        // Two steps are enough for both paths: confirming index 0 moves on to index 1, and
        // confirming index 1 meets the end of the list.
        manager->_tutorialStepDataList = {MakeStep("یک", "اول", "بعدی"), MakeStep("دو", "آخر", "بستن")};
        canvas.SetActive(true);
        Step();
    }

    TutorialCanvasManager* manager = nullptr;
};

// With a delay of 0.3 the button is probed at about 0.25, 0.55 and 0.75 seconds: waiting, growing,
// ready. Being visible is not enough to be tapped, the growth must have ended.
TEST_F(TutorialPanelTest, TheConfirmButtonShowsAfterItsDelayAndOnTheLastStepOnlyHidesThePanel) {
    manager->_showButtonDelay = 0.3f;
    manager->UpdateStepData();
    manager->ShowPanel();
    Advance(0.25);
    EXPECT_FALSE(UiDriver::CanTap(*UiDriver::Find("ConfirmButton")).ok) << "still waiting";
    Advance(0.3);
    EXPECT_FALSE(UiDriver::CanTap(*UiDriver::Find("ConfirmButton")).ok) << "growing is not clickable yet";
    Advance(0.2);
    EXPECT_TRUE(UiDriver::Click("ConfirmButton").ok);
    EXPECT_EQ(manager->_currentStepIndex, 1);
    EXPECT_EQ(manager->_confirmButtonText->text(), "بستن");
    // The second step shows its button with the same delay and growth, so time has to pass before
    // it can be clicked.
    Advance(1.5);
    ASSERT_TRUE(UiDriver::Click("ConfirmButton").ok);
    EXPECT_EQ(manager->_currentStepIndex, 1) << "the last step stays";
    // Raycasts are blocked off at once, while the alpha takes until the end of the fade to reach
    // 0, so a hidden or fading panel does not catch taps meant for the scene.
    EXPECT_FALSE(manager->_canvasGroup->blocksRaycasts());
    Advance(0.6);
    EXPECT_FLOAT_EQ(manager->_canvasGroup->alpha(), 0.0f);
    EXPECT_FALSE(manager->_finishPanelCanvasGroup->gameObject().activeSelf()) << "that waits for the quest";
}

// The same panel is shown three times in a row, so each call has to write both texts anew; the
// last case would otherwise still show the 2 diamonds of the case before it.
TEST_F(TutorialPanelTest, TheFinishPanelPaysThe3DItemAndShowsZeroWithoutAMission) {
    struct Case {
        const char* why;
        std::shared_ptr<RetrieveMissionModel> mission;
        const char* coin;
        const char* diamond;
    };
    auto both = std::make_shared<RetrieveMissionModel>();
    both->Items = {{.Type = "ar", .Coin = 7}, {.Type = "3d", .Coin = 15}};
    both->TotalDiamond = 4;
    auto arOnly = std::make_shared<RetrieveMissionModel>();
    arOnly->Items = {{.Type = "ar", .Coin = 7}};
    arOnly->TotalDiamond = 2;
    const Case cases[] = {{"the 3D item, even in AR", both, "15", "4"},
                          {"no 3D item", arOnly, "0", "2"},
                          {"no mission stored", nullptr, "0", "0"}};
    auto data = ServiceLocator::FindService<IDataManager>();
    // An AR view mode is active on purpose: with items of 7 and 15 coins the panel must still show
    // 15, so the amount does not follow the current view.
    ChangeViewMode::viewMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.mission)
            data->SetValue<CurrentMission>(c.mission);
        else
            data->RemoveValue<CurrentMission>();
        manager->ShowFinishPanel();
        EXPECT_EQ(manager->_finishPanelTextCoin->text(), c.coin);
        EXPECT_EQ(manager->_finishPanelTextDaimond->text(), c.diamond);
    }
    // No mission is stored at this point, since the last case removed it, yet the answer is -1 and
    // not 0. A caller can thus tell a quest mode without an amount here from a missing mission.
    EXPECT_EQ(manager->GetProperCoinAmount(QuestModeEnum::Ganjeh), -1);
    EXPECT_EQ(manager->GetProperDiamondAmount(QuestModeEnum::Ganjeh), -1);
    Advance(0.6);
    EXPECT_TRUE(manager->_finishPanelCanvasGroup->interactable());
}

// The order of choice is the step's own text, then the detection text for the device, then its
// step text. With "d-less" and "s-less" both set, a markerless device gets "d-less"; with no
// detection texts it gets "s-less", and a marker device "s-base".
TEST(TutorialStepDataTest, TheMainTextFallsBackOnTheDevicesTexts) {
    struct Case {
        TutorialStepData step;
        bool markerless;
        const char* text;
    };
    const TutorialStepData plain = Texts("", "", "s-less", "s-base");
    const TutorialStepData detection = Texts("d-less", "d-base", "s-less", "");
    TutorialStepData own = Texts("", "", "s-less", "");
    own.Text = "own";
    const Case cases[] = {{own, true, "own"},
                          {plain, true, "s-less"},
                          {plain, false, "s-base"},
                          {detection, true, "d-less"},
                          {detection, false, "d-base"}};
    for (const Case& c : cases) EXPECT_EQ(c.step.MainText(c.markerless), c.text);
}

// Each test plays a series of experiment scenes: Open builds a HUD, Shown names the visible panel,
// Leave ends the scene, and Flag reads what was stored for the next one.
class FirstTutorialTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Record mode keeps opened links in a list that the marker sheet test compares.
        engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
    }

    // An experiment scene's HUD opening: a fresh FirstTutorial with the built-in panel templates.
    FirstTutorial& Open(int viewMode) {
        // The view mode is set before the HUD becomes active, because it decides which panel the
        // tutorial opens with.
        ChangeViewMode::viewMode = viewMode;
        auto& hud = engine::CreateUiObject("Hud");
        // Kept inactive until the templates, the link base and the button are assigned, so the
        // tutorial does not start with empty fields.
        hud.SetActive(false);
        hud.AddComponent<engine::Canvas>();
        auto& tutorial = hud.AddComponent<FirstTutorial>();
        tutorial.templateTut = engine::Resources::Load<engine::Template>("templates/tutorial/PanelTutorial");
        tutorial.templateTutBase =
            engine::Resources::Load<engine::Template>("templates/tutorial/PanelTutorialMarker");
        tutorial.templateTutCube =
            engine::Resources::Load<engine::Template>("templates/tutorial/PanelTutorialCube");
        // Ends in a slash because the sheet's file name follows it directly in the expected links.
        tutorial.markerSheetBaseUrl = "https://files.example.org/lab/";
        auto& reopen = engine::CreateUiObject("TutorialButton", hud);
        reopen.AddComponent<engine::Image>();
        tutorial.buttonTutorial = &reopen.AddComponent<engine::Button>();
        hud.SetActive(true);
        Step();
        return tutorial;
    }

    // Gives the first match in the order listed, so the general panel would hide another one open
    // at the same time. A panel that exists but is inactive, itself or through a parent, counts as
    // not shown.
    static std::string Shown() {
        for (const char* name : {"PanelTutorial", "PanelTutorialMarker", "PanelTutorialCube"}) {
            auto panels = engine::FindObjectsOfType<engine::Canvas>();
            for (auto* canvas : panels)
                if (canvas->gameObject().name() == name && canvas->gameObject().activeInHierarchy())
                    return name;
        }
        return "none";
    }

    // Leaves the scene: the next Open is the next experiment scene.
    static void Leave() {
        // Only scene objects go with this load; the stored flags stay, and the next Open reads
        // them.
        engine::SceneManager::LoadScene("Next", [](engine::Scene&) {});
        Step();
    }

    // A key that was never written reads as 0, the same as a panel that has not been ended for
    // good.
    static int Flag(const char* key) { return PreferenceStore::Default().GetInt(key, 0); }
};

// Follows one user through several scenes. The general panel stores its flag when it is closed,
// while the AR panels store theirs only if the toggle for not showing again is on. Ending the
// general panel does not bring up the marker panel in the same scene; that waits for a later one.
TEST_F(FirstTutorialTest, TheGeneralPanelComesFirstAndEachARPanelOnlyOnceItsViewIsUsed) {
    Open(1);
    EXPECT_EQ(Shown(), "PanelTutorial") << "a fresh install in marker AR sees the general panel first";
    ASSERT_TRUE(UiDriver::Click("PanelTutorial/Card/EndButton").ok);
    Step();
    EXPECT_EQ(Flag(FirstTutorial::KEYTUT), 1);
    EXPECT_EQ(Shown(), "none");
    Leave();

    struct Case {
        int viewMode;
        const char* shown;
    };
    // The case that shows a panel comes last and does not leave the scene, because the clicks
    // after the loop need that panel open.
    for (const Case& c : {Case{0, "none"}, Case{2, "none"}, Case{1, "PanelTutorialMarker"}}) {
        SCOPED_TRACE("view mode " + std::to_string(c.viewMode));
        Open(c.viewMode);
        EXPECT_EQ(Shown(), c.shown);
        if (std::string(c.shown) == "none") Leave();
    }
    ASSERT_TRUE(UiDriver::Click("PanelTutorialMarker/Card/EndButton").ok);
    Step();
    EXPECT_EQ(Shown(), "none") << "closed with the toggle off: hidden";
    EXPECT_EQ(Flag(FirstTutorial::KEYTUTBASE), 0);
    Leave();

    Open(1);
    EXPECT_EQ(Shown(), "PanelTutorialMarker") << "shown again in the next scene";
    ASSERT_TRUE(UiDriver::Toggle("PanelTutorialMarker/Card/DontShowAgain", true).ok);
    ASSERT_TRUE(UiDriver::Click("PanelTutorialMarker/Card/EndButton").ok);
    Step();
    EXPECT_EQ(Flag(FirstTutorial::KEYTUTBASE), 1);
    // The argument true includes inactive objects, so a panel that was merely hidden would still
    // be found; null means it no longer exists.
    EXPECT_EQ(engine::FindObjectOfType<TutorialExtra>(true), nullptr) << "ended: destroyed";
    Leave();
    Open(1);
    EXPECT_EQ(Shown(), "none");
    Leave();
    // The cube view has its own flag, so ending the marker panel for good does not suppress the
    // cube panel.
    Open(3);
    EXPECT_EQ(Shown(), "PanelTutorialCube");
    EXPECT_EQ(Flag(FirstTutorial::KEYTUTCUBE), 0);
}

// The general flag is set beforehand so that nothing opens by itself and the panels counted here
// come from the button alone.
TEST_F(FirstTutorialTest, ReopeningReplacesTheOpenPanelAndEndingWithoutOneStoresTheFlag) {
    PreferenceStore::Default().SetInt(FirstTutorial::KEYTUT, 1);
    auto& tutorial = Open(0);
    EXPECT_EQ(Shown(), "none");
    ASSERT_TRUE(UiDriver::Click("Hud/TutorialButton").ok);
    ASSERT_TRUE(UiDriver::Click("Hud/TutorialButton").ok);
    // The second click replaces the panel of the first; the step gives the replaced one time to go
    // before the panels are counted.
    Step();
    EXPECT_EQ(engine::FindObjectsOfType<PanelTutorial>().size(), 1u) << "one panel at a time";
    ASSERT_TRUE(UiDriver::Click("PanelTutorial/Card/EndButton").ok);
    Step();
    EXPECT_TRUE(engine::FindObjectsOfType<PanelTutorial>().empty());

    // The key is deleted first so that the 1 read back must have been written by EndTutCube, which
    // is called here with no cube panel open.
    PreferenceStore::Default().DeleteKey(FirstTutorial::KEYTUTCUBE);
    tutorial.EndTutCube();
    EXPECT_EQ(Flag(FirstTutorial::KEYTUTCUBE), 1);

    engine::LogCapture log;
    // An unknown name is logged twice, as requested and as not valid, and leaves no panel behind.
    tutorial.ShowTutorial("Help");
    EXPECT_EQ(log.Count(LogLevel::Info, "Tut Name Active : Help"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "TUT NOT Valid"), 1u);
    EXPECT_EQ(tutorial.tutPanel.Get(), nullptr);
}

TEST_F(FirstTutorialTest, TheFileButtonsOpenTheirMarkerSheet) {
    // With the general panel marked as done, the cube view opens straight on the cube panel, whose
    // file button is needed first.
    PreferenceStore::Default().SetInt(FirstTutorial::KEYTUT, 1);
    Open(3);
    const auto click = UiDriver::Click("PanelTutorialCube/Card/FileButton");
    ASSERT_TRUE(click.ok) << click.reason;
    PreferenceStore::Default().SetInt(FirstTutorial::KEYTUTCUBE, 1);
    Leave();
    Open(0);
    ASSERT_TRUE(UiDriver::Click("Hud/TutorialButton").ok);
    Step();
    ASSERT_TRUE(UiDriver::Click("PanelTutorial/Card/ImageMarkerButton").ok);
    // The list is in click order, the cube sheet before the land sheet. The slash inside each file
    // name is percent-encoded as %2F, so the comparison also covers the encoding.
    EXPECT_EQ(
        engine::UrlOpener::openedUrls(),
        (std::vector<std::string>{"https://files.example.org/lab/Marker%2FMarker_Cube_8cm.pdf?versionId=",
                                  "https://files.example.org/lab/Marker%2FMarker_Land.pdf?versionId="}));
}

// Stands in for the video list: it either answers after a delay of 0.1 or throws. The throw
// happens inside the coroutine, so the error reaches whoever awaits the task.
class FakeVideos : public TutorialVideoService {
  public:
    bool fail = false;
    engine::Task<TutorialVideoModel> GetTutorialVideo() override {
        if (fail) throw std::runtime_error("no answer");
        auto wait = engine::Delay(0.1);
        co_await wait;
        co_return TutorialVideoModel{{{"tutorial3D", "https://media.example.org/3d.mp4"},
                                      {"tutorialCubeAR", "https://media.example.org/cube.mp4"}}};
    }
};

// Plays nothing and finishes at once; it keeps each address in order so that tests can see what
// would have been played.
class FakePlayer : public VideoPlayerService {
  public:
    std::vector<std::string> opened;
    engine::Task<> OpenVideoPlayer(std::string url) override {
        opened.push_back(std::move(url));
        co_return;
    }
};

// One panel button and one bare component take the same path: fetch the list, look for the name,
// open the player. Advancing 0.2 seconds outlasts the 0.1 the fake list takes to answer.
TEST_F(FirstTutorialTest, AVideoButtonPlaysItsVideoByNameAndAFailedListIsOnlyLogged) {
    auto videos = std::make_shared<FakeVideos>();
    auto player = std::make_shared<FakePlayer>();
    ServiceLocator::RegisterService<TutorialVideoService>(videos);
    ServiceLocator::RegisterService<VideoPlayerService>(player);
    Open(0);
    ASSERT_TRUE(UiDriver::Click("PanelTutorial/Card/VideoButton").ok);
    Advance(0.2);
    EXPECT_EQ(player->opened, std::vector<std::string>{"https://media.example.org/3d.mp4"});

    auto& unknown = GameObject::Create("Unknown").AddComponent<PanelVideoTutorial>();
    // Differs from the listed "tutorial3D" only in the case of its last letter, so no video is
    // opened and the count stays at 1.
    unknown.videoName = "tutorial3d";
    unknown.OpenVideo();
    Advance(0.2);
    EXPECT_EQ(player->opened.size(), 1u) << "names match exactly";

    engine::LogCapture log;
    // The list now fails before any lookup. The error's own text ends up in one warning, and the
    // player is not called.
    videos->fail = true;
    unknown.OpenVideo();
    Advance(0.2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "The tutorial video tutorial3d cannot play: no answer"), 1u);
    EXPECT_EQ(player->opened.size(), 1u);
}

}  // namespace
}  // namespace lab::framework
