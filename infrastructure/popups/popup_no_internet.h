// The connection-error dialog. The HTTP pipeline opens it by itself when the device is offline;
// at most one is open at a time (IPopupManager::OpenPopup closes the previous one).
#pragma once

#include <functional>

#include "engine/core/callback.h"
#include "infrastructure/popups/base_popup.h"

namespace engine {
class Button;
}

namespace lab {

class Popup_NoInternet : public BasePopup {
  public:
    engine::Ref<engine::Button> returyButton;
    engine::Ref<engine::Button> closeButton;

    // `cantClose` hides the close button, so only a retry leaves the dialog (or the back key when
    // the template allows it).
    void Setup(std::function<void()> retryAction, bool cantClose);
    // Runs the retry action, then closes.
    void OnRetryButtonPressed();

    static void Describe(engine::Fields<Popup_NoInternet>& f);

  private:
    engine::Callback<> _retryAction;
};

}  // namespace lab
