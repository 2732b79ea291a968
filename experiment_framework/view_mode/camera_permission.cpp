/*
 * Asks the system for camera access and drives the popup shown when access is missing. A request
 * answers from the permission known at that moment, so a caller that got false has to ask again
 * after the user has decided. The popup stores a retry action, runs it on each press of the retry
 * button, and can restart the image-target engine in a routine of its own.
 */
#include "experiment_framework/view_mode/camera_permission.h"

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_session.h"
#include "engine/core/log.h"
#include "engine/device/permissions.h"

namespace lab::framework {

void CameraPermission::Describe(engine::Fields<CameraPermission>& f) {
    f.Operation("OpenAppSettings", &CameraPermission::OpenAppSettings);
}

bool CameraPermission::RequestCameraPermission() {
    // A permission query that yields no value counts as not granted, so the request is still made.
    if (engine::Permissions::HasUserAuthorizedPermission(engine::Permissions::Camera).value_or(false)) {
        engine::Log::Info("قبلا اجازه داده شده");
        return true;
    }
    // The answer arrives later; the callbacks only log or open the settings page.
    engine::Permissions::RequestUserPermission(
        engine::Permissions::Camera,
        {.granted = [](const std::string&) { engine::Log::Info("کاربر Allow زد"); },
         .denied = [](const std::string&) { engine::Log::Info("کاربر Reject معمولی زد"); },
         .dismissed = [](const std::string&) { engine::Permissions::OpenApplicationSettings(); }});
    return false;
}

void CameraPermission::OpenAppSettings() {
    engine::Permissions::OpenApplicationSettings();
}

// This and the next two handlers respond as the callbacks in RequestCameraPermission do, but they
// are separate code: a change to one set does not reach the other.
void CameraPermission::OnPermissionGranted(const std::string&) {
    engine::Log::Info("کاربر Allow زد");
}
void CameraPermission::OnPermissionDenied(const std::string&) {
    engine::Log::Info("کاربر Reject معمولی زد");
}
void CameraPermission::OnPermissionRequestDismissed(const std::string&) {
    OpenAppSettings();
}

void Popup_NoCameraPermision::Describe(engine::Fields<Popup_NoCameraPermision>& f) {
    // Registers the base popup's own fields too, so they load along with the ones below.
    f.Base<BasePopup>();
    f.Field("returyButton", &Popup_NoCameraPermision::returyButton);
    f.Field("closePopupButton", &Popup_NoCameraPermision::closePopupButton);
    f.Operation("RestartArEngine", &Popup_NoCameraPermision::RestartArEngine);
    f.Operation("OnRetryButtonPressed", &Popup_NoCameraPermision::OnRetryButtonPressed);
}

void Popup_NoCameraPermision::Setup(std::function<void()> retryAction) {
    _retryAction = std::move(retryAction);
    // Setup may run again on the same popup; one tap must still act once.
    if (auto* retry = returyButton.Get()) {
        retry->onClick.RemoveListener(this, &Popup_NoCameraPermision::OnRetryButtonPressed);
        retry->onClick.AddListener(this, &Popup_NoCameraPermision::OnRetryButtonPressed);
    }
    if (auto* close = closePopupButton.Get()) {
        close->onClick.RemoveListener(this, &Popup_NoCameraPermision::ClosePopup);
        close->onClick.AddListener(this, &Popup_NoCameraPermision::ClosePopup);
    }
}

// Runs from a copy: the action may set this popup up again while it runs.
void Popup_NoCameraPermision::OnRetryButtonPressed() {
    // An empty action is skipped, so a press before Setup does nothing.
    if (const auto action = _retryAction) action();
}

void Popup_NoCameraPermision::RestartArEngine() {
    StartRoutine(RestartArEngineRoutine());
}

engine::Routine Popup_NoCameraPermision::RestartArEngineRoutine() {
    // The order is mirrored around the pause: the engine stops and the camera goes off, then the
    // engine starts before the camera comes back on, so the camera is enabled only after
    // Initialize has been called.
    engine::ImageTargetEngine::Shutdown();
    if (auto* camera = engine::ARCamera::main()) camera->SetEnabled(false);
    co_await engine::WaitForSeconds{0.5f};
    engine::ImageTargetEngine::Initialize();
    // Looked up again instead of kept across the wait, because the camera found earlier may be
    // gone by now.
    if (auto* camera = engine::ARCamera::main()) camera->SetEnabled(true);
}

}  // namespace lab::framework
