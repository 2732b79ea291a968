/*
 * Tests the checks that stand between a mode button and a mode change: camera permission,
 * markerless support and the confirmation. The fixture wires the component to bare scene objects
 * and records the numbers raised on ViewModeEvents, which lets a test tell an opened confirmation
 * from a request that was sent. The tests call ChangePanelMod directly, so the mode buttons
 * themselves are left unset.
 */
#include "experiment_framework/view_mode/change_view_mode_ui.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/device/permissions.h"
#include "experiment_framework/hubs/view_mode_events.h"
#include "experiment_framework/view_mode/camera_permission.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class ChangeViewModeUITest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        GameObject::Create("Permission").AddComponent<CameraPermission>();
        auto& object = GameObject::Create("ModeButtons");
        // The object stays inactive until its panels and Yes button are assigned, so the component
        // is not enabled half filled in.
        object.SetActive(false);
        ui = &object.AddComponent<ChangeViewModeUI>();
        confirm = &GameObject::Create("Confirm");
        confirm->SetActive(false);
        notSupported = &GameObject::Create("NotSupported");
        notSupported->SetActive(false);
        ui->panelChangeMode = confirm;
        ui->panelChangeModeForNotSupportAr = notSupported;
        ui->changeModeButtonYes = &GameObject::Create("Yes").AddComponent<engine::Button>();
        object.SetActive(true);
        ViewModeEvents::OnViewModeChangeRequested.Add([this](int mode) { requested.push_back(mode); });
        Step();
    }

    ChangeViewModeUI* ui = nullptr;
    GameObject* confirm = nullptr;
    GameObject* notSupported = nullptr;
    std::vector<int> requested;
};

TEST_F(ChangeViewModeUITest, WithoutTheCameraPermissionEveryModeOpensTheNoCameraPopup) {
    engine::Permissions::SetGranted(engine::Permissions::Camera, false);
    // Mode 0 needs no AR, which shows that the camera check covers the 3D view as well.
    ui->ChangePanelMod(0);
    Step();
    auto popups = ServiceLocator::FindService<IPopupManager>();
    ASSERT_NE(engine::FindObjectOfType<Popup_NoCameraPermision>(), nullptr);
    EXPECT_FALSE(confirm->activeSelf());
    EXPECT_TRUE(engine::Permissions::HasPendingRequest()) << "the system dialog is asked for too";
    engine::Permissions::ResolvePendingRequest(engine::PermissionRequestOutcome::Granted);
    EXPECT_TRUE(requested.empty()) << "granting does not continue the change";

    // The count belongs to static state, so the test compares it with its earlier value instead of
    // a fixed number.
    const int before = engine::Permissions::applicationSettingsOpenCount();
    engine::FindObjectOfType<Popup_NoCameraPermision>()->returyButton->Press();
    EXPECT_EQ(engine::Permissions::applicationSettingsOpenCount(), before + 1);
}

TEST_F(ChangeViewModeUITest, MarkerlessIsRefusedUntilTheSupportCheckSaysYes) {
    engine::LogCapture log;
    engine::Permissions::SetGranted(engine::Permissions::Camera, true);
    // isSupportAR still has its default of false here, so mode 2 stops at the not-supported panel.
    ui->ChangePanelMod(2);
    EXPECT_TRUE(notSupported->activeSelf());
    EXPECT_FALSE(confirm->activeSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "قبلا اجازه داده شده"), 1u);

    ui->UpdateUI(true);
    ui->ChangePanelMod(2);
    EXPECT_TRUE(confirm->activeSelf());
    ui->changeModeButtonYes->Press();
    // This second request puts a fresh listener on the same Yes button; if the first were still
    // attached, the list would end up as 2, 1, 1.
    ui->ChangePanelMod(1);
    ui->changeModeButtonYes->Press();
    EXPECT_EQ(requested, (std::vector<int>{2, 1})) << "the confirmation keeps only the latest request";
}

}  // namespace
}  // namespace lab::framework
