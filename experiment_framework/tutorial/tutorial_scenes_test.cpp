// The two guided tutorial scenes as the app gets them: packed into their content bundle, served by
// the stand-in and loaded by key.
#include "experiment_framework/tutorial/tutorial_canvas_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ar/ar_simulator.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/permissions.h"
#include "engine/input/input_simulator.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/camera/camera_movement.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiment_framework/view_mode/ar_support_checker.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::UiDriver;

// Fixture for tests that load whole tutorial scenes. SetUp prepares the camera permission, a menu
// scene and a stored mission; the helpers then drive the panel by object name and measure its
// timing against the reports of the AR support checker.
class TutorialSceneTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        engine::Permissions::SetGranted(engine::Permissions::Camera, true);
        // The tutorial's exit loads the menu by this name, so an empty scene is registered under
        // it; the tests only look at which scene is active.
        engine::SceneManager::RegisterScene(ExperimentMenu::kDefaultScene, [](engine::Scene&) {});
        RetrieveMissionModel mission;
        // The two coin amounts differ so that the finish panel shows which item it paid: 15 can
        // only come from the 3D item and 7 only from the AR one.
        mission.Items = {{.Type = "ar", .Coin = 7}, {.Type = "3d", .Coin = 15}};
        mission.TotalDiamond = 4;
        ServiceLocator::FindService<IDataManager>()->SetValue<CurrentMission>(
            std::make_shared<RetrieveMissionModel>(mission));
    }

    // Every support report of a tutorial scene, by frame time: each loaded scene's checker is
    // heard before it starts.
    void HearSupportReports() {
        // A reload creates a new checker, so subscribing on each load makes the list grow across
        // reloads: the AR tutorial's first load gives reports[0] and its reload reports[1]. A
        // scene without a checker adds nothing.
        engine::SceneManager::sceneLoaded().Add([this](engine::Scene&) {
            if (auto* checker = engine::FindObjectOfType<ARSupportChecker>())
                checker->OnARSupportChecked.Add(
                    [this](bool) { reports.push_back(engine::Time::timeAsDouble()); });
        });
    }

    // Runs until the `n`th report; its time.
    double UntilSupportReported(std::size_t n) {
        // `n` counts from 1. EXPECT lets the test go on after a timeout, so the size is checked
        // again before indexing, and 0.0 stands for a report that never came.
        EXPECT_TRUE(RunUntil([&] { return reports.size() >= n; }));
        return reports.size() >= n ? reports[n - 1] : 0.0;
    }

    // Frame times in seconds, in the order heard; the AR test clears them before each case so that
    // its counts start from 1 again.
    std::vector<double> reports;

    // An empty label means that no step has been shown yet, which is how the tests detect the
    // first step.
    static std::string ConfirmLabel() { return UiDriver::GetText("ConfirmButton/Label"); }

    // Waits until the confirm button has grown and taps it.
    void Confirm() {
        // A failed ASSERT leaves only this helper, not the calling test, which continues with its
        // next line. CanTap is polled because a button that is still growing refuses the tap.
        ASSERT_TRUE(RunUntil([] { return UiDriver::CanTap(*UiDriver::Find("ConfirmButton")).ok; }, 5));
        ASSERT_TRUE(UiDriver::Click("ConfirmButton").ok);
        Step();
    }

    // Looks the manager up on each call, since a reload replaces the object. It dereferences the
    // result, so a scene with a manager must be loaded.
    static TutorialCanvasManager& Manager() { return *engine::FindObjectOfType<TutorialCanvasManager>(); }
};

// Walks the whole quest in order: welcome step, interface hint, beaker, a step done by tapping the
// beaker, closing step, finish panel, exit. Each check depends on the state left by the confirm
// before it, so the steps cannot be reordered.
TEST_F(TutorialSceneTest, The3DTutorialRunsFromItsFirstStepToTheFinishPanelAndBackToTheMenu) {
    HearSupportReports();
    ASSERT_TRUE(LoadContentScene("Tutorial3D"));
    const double reported = UntilSupportReported(1);
    ASSERT_TRUE(RunUntil([] { return !ConfirmLabel().empty(); }));
    // RunUntil stops on a frame, not at an exact moment, so the 1.5 seconds are compared with a
    // tolerance of 0.02.
    EXPECT_NEAR(engine::Time::timeAsDouble() - reported, 1.5, 0.02)
        << "the first step 1.5 s after the report";
    EXPECT_EQ(ConfirmLabel(), "شروع");
    EXPECT_FALSE(UiDriver::CanTap(*UiDriver::Find("ConfirmButton")).ok) << "not before it has grown";
    auto* camera = engine::FindObjectOfType<CameraMovement>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->canInteract) << "the camera waits behind the panel";
    Advance(0.6);
    EXPECT_EQ(UiDriver::GetText("BackgroundPanel/Title"), "به آزمایشگاه خوش آمدید");

    Confirm();
    EXPECT_EQ(ConfirmLabel(), "فهمیدم");
    Advance(1.1);
    EXPECT_TRUE(UiDriver::Find("PanButtonHint")->activeSelf()) << "the step's interface object pops in";
    Confirm();
    EXPECT_EQ(ConfirmLabel(), "باشه");
    Advance(0.5);
    auto* beaker = UiDriver::Find("Lab/Beaker");
    ASSERT_NE(beaker, nullptr);
    EXPECT_EQ(beaker->transform().localScale(), engine::Vector3::one()) << "the step reveals the beaker";

    Confirm();  // this step hides the panel until the student has done it
    Advance(0.6);
    EXPECT_TRUE(camera->canInteract);
    EXPECT_FALSE(UiDriver::CanTap(*UiDriver::Find("ConfirmButton")).ok);
    // The tap position is computed from the beaker's place in the world, so the test does not
    // depend on the screen size or on where the camera stands.
    const engine::Vector3 onScreen =
        engine::Camera::main()->WorldToScreenPoint(beaker->transform().position());
    engine::InputSimulator::Tap({onScreen.x, onScreen.y});
    Step(3);
    Advance(0.1);
    EXPECT_FALSE(camera->canInteract) << "the quest moved on: the panel is back";
    EXPECT_EQ(UiDriver::GetText("BackgroundPanel/Title"), "آفرین!");

    Confirm();  // ends the quest half a second later
    // The panel comes after a delay, so the test polls for it with a limit of 3 and then gives it
    // 0.6 seconds before reading the amounts.
    ASSERT_TRUE(RunUntil([] { return UiDriver::Find("FinishPanel")->activeSelf(); }, 3));
    Advance(0.6);
    EXPECT_EQ(UiDriver::GetText("FinishPanel/Card/CoinAmount"), "15") << "the 3D item's coins";
    EXPECT_EQ(UiDriver::GetText("FinishPanel/Card/DiamondAmount"), "4");
    EXPECT_FALSE(UiDriver::Find("ConfirmButton")->activeSelf());
    EXPECT_FALSE(UiDriver::Find("BackgroundPanel")->activeSelf());

    // Set to a value other than 0 first, so that the 0 read after the click must come from the
    // exit button.
    ChangeViewMode::viewMode = 2;
    ASSERT_TRUE(UiDriver::Click("ExitButton").ok);
    EXPECT_EQ(ChangeViewMode::viewMode, 0);
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::activeSceneName() == ExperimentMenu::kDefaultScene; }));
}

// Each case loads the scene with view mode 0, waits for the first report, and expects exactly one
// reload that ends in the mode matching the device: 2 when AR is ready, 1 when it is unsupported.
TEST_F(TutorialSceneTest, TheARTutorialReloadsItselfOnceIntoTheViewTheDeviceSupports) {
    struct Case {
        engine::ARSessionState device;
        int mode;
        const char* firstText;
    };
    // The first step's texts for a device with and without markerless AR.
    const char* onSurface =
        "در این آموزش آزمایشگاه را روی میز یا زمین اطراف خودتان "
        "می‌بینید.";
    const char* onMarker =
        "در این آموزش آزمایشگاه را روی برگه‌ی نشانگر می‌بینید. "
        "برگه‌ی نشانگر را چاپ کنید و روی میز بگذارید.";
    const Case cases[] = {{engine::ARSessionState::Ready, 2, onSurface},
                          {engine::ARSessionState::Unsupported, 1, onMarker}};
    HearSupportReports();
    for (const Case& c : cases) {
        SCOPED_TRACE("view mode " + std::to_string(c.mode));
        // View mode and session state outlive a scene, so both are reset; otherwise the second
        // case would start with the mode 2 left by the first.
        ChangeViewMode::viewMode = 0;
        engine::ARSimulator::SetSessionState(engine::ARSessionState::None);
        engine::ARSimulator::SetAvailability(c.device);
        int loads = 0;
        // Counts by scene name, so loading the menu at the end of a case does not matter. The
        // handler refers to `loads`, which ends with this iteration, so the token is kept to
        // remove it in time.
        const auto token = engine::SceneManager::sceneLoaded().Add([&](engine::Scene& scene) {
            if (scene.name() == "TutorialAR") ++loads;
        });
        reports.clear();
        ASSERT_TRUE(LoadContentScene("TutorialAR"));
        UntilSupportReported(1);
        ASSERT_TRUE(RunUntil([&] { return loads == 2; }, 5)) << "reloaded into the AR view";
        EXPECT_EQ(ChangeViewMode::viewMode, c.mode);
        EXPECT_TRUE(TutorialCanvasManager::_ARSceneIsLoaded);
        // The second report belongs to the reloaded scene, and the 1.5 seconds to the first step
        // run from it, not from the report of the first load.
        const double reported = UntilSupportReported(2);
        // Looked up only after the reload, because the objects of the first load are gone by then.
        auto* arCamera = UiDriver::Find("ARCamera");
        ASSERT_NE(arCamera, nullptr);
        EXPECT_TRUE(arCamera->activeSelf()) << "the AR view's camera";

        ASSERT_TRUE(RunUntil([] { return !ConfirmLabel().empty(); }));
        EXPECT_NEAR(engine::Time::timeAsDouble() - reported, 1.5, 0.02);
        EXPECT_FALSE(TutorialCanvasManager::_ARSceneIsLoaded) << "the reloaded scene clears it";
        Advance(0.6);
        EXPECT_EQ(UiDriver::GetText("BackgroundPanel/MainText"), c.firstText);
        EXPECT_FALSE(arCamera->activeSelf()) << "the AR camera waits behind the first step";
        Confirm();
        EXPECT_TRUE(arCamera->activeSelf()) << "the first confirm starts it";
        Advance(2);
        EXPECT_EQ(loads, 2) << "no second reload";
        engine::SceneManager::sceneLoaded().Remove(token);
        engine::SceneManager::LoadScene(ExperimentMenu::kDefaultScene);
        Step(2);
    }
}

TEST_F(TutorialSceneTest, TheRepeatButtonLoadsTheTutorialAgainFromItsBundle) {
    ASSERT_TRUE(LoadContentScene("Tutorial3D"));
    // Counting begins after the first load has finished, so 1 means exactly the load asked for by
    // ReloadTutorialScene.
    int loads = 0;
    engine::SceneManager::sceneLoaded().Add([&](engine::Scene& scene) {
        if (scene.name() == "Tutorial3D") ++loads;
    });
    Manager().ReloadTutorialScene();
    ASSERT_TRUE(RunUntil([&] { return loads == 1; }, 10));
    // Manager() finds the manager of the newly loaded scene here, a different object from the one
    // that was told to reload.
    EXPECT_EQ(Manager()._currentStepIndex, 0);
}

}  // namespace
}  // namespace lab::framework
