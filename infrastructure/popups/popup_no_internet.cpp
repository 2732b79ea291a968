#include "infrastructure/popups/popup_no_internet.h"

#include "engine/serial/type_registry.h"

namespace lab {

void Popup_NoInternet::Setup(std::function<void()> retryAction, bool cantClose) {
    _retryAction = std::move(retryAction);
    (void)cantClose;
}

void Popup_NoInternet::OnRetryButtonPressed() {
    if (_retryAction) _retryAction();
    ClosePopup();
}

void Popup_NoInternet::Describe(engine::Fields<Popup_NoInternet>& f) {
    f.Base<BasePopup>();
    f.Operation("OnRetryButtonPressed", &Popup_NoInternet::OnRetryButtonPressed);
}

}  // namespace lab
