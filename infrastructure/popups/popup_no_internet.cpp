/*
 * Keeps a retry action and runs it when the retry button is tapped, then closes the dialog. Setup
 * must run first, since it stores the action and attaches the tap handler; it attaches nothing to
 * the close button and only decides whether to hide it.
 */
#include "infrastructure/popups/popup_no_internet.h"

#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"

namespace lab {

void Popup_NoInternet::Setup(std::function<void()> retryAction, bool cantClose) {
    _retryAction = std::move(retryAction);
    // Setup may run again on the same dialog; one tap must still retry once.
    if (engine::Button* retry = returyButton.Get()) {
        retry->onClick.RemoveListener(this, &Popup_NoInternet::OnRetryButtonPressed);
        retry->onClick.AddListener(this, &Popup_NoInternet::OnRetryButtonPressed);
    }
    // Only hides: false leaves the button in the state it already has.
    if (cantClose) {
        if (engine::Button* close = closeButton.Get()) close->gameObject().SetActive(false);
    }
}

void Popup_NoInternet::OnRetryButtonPressed() {
    _retryAction();
    ClosePopup();
}

void Popup_NoInternet::Describe(engine::Fields<Popup_NoInternet>& f) {
    f.Base<BasePopup>();
    f.Field("returyButton", &Popup_NoInternet::returyButton);
    f.Field("closeButton", &Popup_NoInternet::closeButton);
    f.Operation("OnRetryButtonPressed", &Popup_NoInternet::OnRetryButtonPressed);
}

}  // namespace lab
