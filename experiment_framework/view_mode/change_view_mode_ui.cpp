/*
 * Turns presses on the mode buttons into a request for another view mode. A button hands its mode
 * number to ChangePanelMod, which either stops at a popup or panel or opens the confirmation;
 * pressing Yes there sends the remembered number through ViewModeEvents. The mode itself is not
 * switched here. The support checker is looked up in Awake, subscribed to in OnEnable and released
 * in OnDisable, and its report sets the flag that the mode 2 check reads. The selected sprite is
 * chosen at Start from the mode then in force.
 */
#include "experiment_framework/view_mode/change_view_mode_ui.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/device/permissions.h"
#include "experiment_framework/hubs/view_mode_events.h"
#include "experiment_framework/view_mode/camera_permission.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab::framework {
namespace {

// An empty reference or a button without an Image is skipped, so a scene may leave any of these
// buttons out.
void MarkSelected(const engine::Ref<engine::Button>& button, const std::shared_ptr<engine::Sprite>& sprite) {
    auto* b = button.Get();
    if (b == nullptr) return;
    if (auto* image = b->GetComponent<engine::Image>()) image->SetSprite(sprite);
}

}  // namespace

void ChangeViewModeUI::Describe(engine::Fields<ChangeViewModeUI>& f) {
    f.Field("view3dButton", &ChangeViewModeUI::view3dButton);
    f.Field("ARButton", &ChangeViewModeUI::ARButton);
    f.Field("markerBaseARButton", &ChangeViewModeUI::markerBaseARButton);
    f.Field("markerLessBaseARButton", &ChangeViewModeUI::markerLessBaseARButton);
    f.Field("cubeButton", &ChangeViewModeUI::cubeButton);
    f.Field("ARPanelObject", &ChangeViewModeUI::ARPanelObject);
    f.Field("_3DViewButtonSelectedImg", &ChangeViewModeUI::_3DViewButtonSelectedImg);
    f.Field("ARButtonSelectedImg", &ChangeViewModeUI::ARButtonSelectedImg);
    f.Field("cubeButtonSelectedImg", &ChangeViewModeUI::cubeButtonSelectedImg);
    f.Field("panelChangeMode", &ChangeViewModeUI::panelChangeMode);
    f.Field("changeModeButtonYes", &ChangeViewModeUI::changeModeButtonYes);
    f.Field("panelChangeModeForNotSupportAr", &ChangeViewModeUI::panelChangeModeForNotSupportAr);
    f.Field("isSupportAR", &ChangeViewModeUI::isSupportAR);
    f.Operation("ActivateARPanel", &ChangeViewModeUI::ActivateARPanel);
    f.Operation("ChangePanelMod", &ChangeViewModeUI::ChangePanelMod);
}

void ChangeViewModeUI::Awake() {
    // OnEnable and OnDisable both read this reference, so it has to be filled before the first
    // enable.
    _checker = FindARSupportChecker(*this);
}

void ChangeViewModeUI::OnEnable() {
    // The callback holds a Ref instead of a bare this, so a report that finds the reference empty
    // is dropped.
    if (auto* checker = _checker.Get())
        _subscription =
            checker->AddOnARSupportChecked([self = engine::Ref<ChangeViewModeUI>(this)](bool supported) {
                if (auto* ui = self.Get()) ui->UpdateUI(supported);
            });
}

void ChangeViewModeUI::OnDisable() {
    if (auto* checker = _checker.Get()) checker->RemoveOnARSupportChecked(_subscription);
    _subscription = {};
}

void ChangeViewModeUI::Start() {
    SetupButtons();
}

void ChangeViewModeUI::SetupButtons() {
    if (auto* b = ARButton.Get()) b->onClick.AddListener(this, &ChangeViewModeUI::ActivateARPanel);
    const std::pair<const engine::Ref<engine::Button>*, int> modes[] = {
        {&view3dButton, 0}, {&markerBaseARButton, 1}, {&markerLessBaseARButton, 2}, {&cubeButton, 3}};
    // Listeners copy the mode number because the array ends with this function, while the buttons
    // keep the listeners.
    for (const auto& [button, mode] : modes) {
        if (auto* b = button->Get())
            b->onClick.AddListener([self = engine::Ref<ChangeViewModeUI>(this), mode = mode] {
                if (auto* ui = self.Get()) ui->ChangePanelMod(mode);
            });
    }
    switch (ChangeViewMode::viewMode) {
        case 0:
            MarkSelected(view3dButton, _3DViewButtonSelectedImg);
            break;
        // Both AR modes mark the one AR button, as their own two buttons have no selected sprite.
        case 1:
        case 2:
            MarkSelected(ARButton, ARButtonSelectedImg);
            break;
        case 3:
            MarkSelected(cubeButton, cubeButtonSelectedImg);
            break;
        default:
            break;
    }
}

void ChangeViewModeUI::ActivateARPanel() {
    if (auto* panel = ARPanelObject.Get()) panel->SetActive(!panel->activeSelf());
}

// Stores the number only once the checks have passed. After mode 1 has reached the confirmation, a
// refused press for mode 2 leaves _requestedMode at 1 and the Yes listener in place.
void ChangeViewModeUI::ChangePanelMod(int viewMode) {
    auto* permission = engine::FindObjectOfType<CameraPermission>();
    if (permission == nullptr) {
        engine::Log::Error("The view mode cannot change: the scene has no CameraPermission");
        return;
    }
    // A false result ends this press for good: nothing remembers viewMode, so the user has to
    // press the mode button again after granting.
    if (!permission->RequestCameraPermission()) {
        auto popups = ServiceLocator::FindService<IPopupManager>();
        if (!popups) {
            engine::Log::Error("The camera permission popup cannot open: there is no popup manager");
            return;
        }
        auto* popup = popups->OpenPopup<Popup_NoCameraPermision>(true);
        if (popup == nullptr) return;
        // The popup can be used later than this call, so it holds a Ref and opens the settings
        // directly if the component is gone.
        popup->Setup([permission = engine::Ref<CameraPermission>(permission)] {
            if (auto* p = permission.Get())
                p->OpenAppSettings();
            else
                engine::Permissions::OpenApplicationSettings();
        });
        return;
    }
    // Modes 0, 1 and 3 pass whatever the support flag says; with the flag false, 1 still reaches
    // the confirmation and 2 stops here.
    if (!isSupportAR && viewMode == 2) {
        if (auto* panel = panelChangeModeForNotSupportAr.Get()) panel->SetActive(true);
        return;
    }
    if (auto* panel = panelChangeMode.Get()) panel->SetActive(true);
    _requestedMode = viewMode;
    if (auto* yes = changeModeButtonYes.Get()) {
        // Without this, every accepted press would add one more listener and a single Yes would
        // send several requests. It also drops listeners that were attached elsewhere.
        yes->onClick.RemoveAllListeners();
        yes->onClick.AddListener(this, &ChangeViewModeUI::RequestChange);
    }
}

void ChangeViewModeUI::RequestChange() {
    // The number is read when Yes is pressed, so the latest accepted choice is the one sent.
    ViewModeEvents::OnViewModeChangeRequested.Invoke(_requestedMode);
}

void ChangeViewModeUI::UpdateUI(bool supported) {
    isSupportAR = supported;
}

}  // namespace lab::framework
