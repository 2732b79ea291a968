/*
 * Opens the no-internet dialog through the popup manager, then hands it the retry action; without
 * a registered manager it throws before anything is opened.
 */
#include "services/client_support/connection_dialog.h"

#include <stdexcept>
#include <utility>

#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

void OpenConnectionDialog(std::function<void()> retryAction) {
    auto popupManager = ServiceLocator::FindService<IPopupManager>();
    if (!popupManager) throw std::runtime_error("no IPopupManager is registered to show Popup_NoInternet");
    Popup_NoInternet* popup = popupManager->OpenPopup<Popup_NoInternet>(true);
    popup->Setup(std::move(retryAction), false);
}

}  // namespace lab
