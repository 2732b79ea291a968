// The camera permission every view-mode change asks for first (the 3D view too), and the popup that
// sends the student to the settings page when it is missing.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "infrastructure/popups/base_popup.h"

namespace lab::framework {

class CameraPermission : public engine::Component {
  public:
    // True when the permission is already granted; otherwise asks for it and answers false at
    // once (the answer does not continue the change that asked).
    bool RequestCameraPermission();
    void OpenAppSettings();
    void OnPermissionGranted(const std::string& permission);
    void OnPermissionDenied(const std::string& permission);
    void OnPermissionRequestDismissed(const std::string& obj);

    static void Describe(engine::Fields<CameraPermission>& f);
};

class Popup_NoCameraPermision : public BasePopup {
  public:
    engine::Ref<engine::Button> returyButton;
    engine::Ref<engine::Button> closePopupButton;

    // The retry button runs the action and leaves the popup open; the close button closes it.
    void Setup(std::function<void()> retryAction);
    // Shuts the image-target engine down, waits 0.5 s, and starts it again.
    void RestartArEngine();
    void OnRetryButtonPressed();

    static void Describe(engine::Fields<Popup_NoCameraPermision>& f);

  private:
    engine::Routine RestartArEngineRoutine();
    std::function<void()> _retryAction;
};

}  // namespace lab::framework
