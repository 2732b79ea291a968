/*
 * Wires and fills the dialog that demands an update. Setup connects the two buttons first and then
 * starts FillTexts without waiting, so the dialog can be used while the texts are still being
 * read. FillTexts awaits the configuration and writes the title and the list if the dialog still
 * exists and the read succeeded. The two listener tokens are the state that Setup shares with
 * OnDestroy, which takes the listeners off again.
 */
#include "app_shell/startup/popup_force_update.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/device/application.h"
#include "engine/serial/type_registry.h"
#include "services/download_link/download_link_service.h"
#include "services/force_update_description/force_update_description_service.h"

namespace lab {

std::string Popup_ForeceUpdate::DescriptionOf(const std::vector<std::string>& options) {
    std::string text;
    for (const std::string& option : options) text += "• " + option + " \n";
    return text;
}

void Popup_ForeceUpdate::Setup() {
    // Bound before the texts are read, so both buttons work whatever the configuration holds.
    if (auto* button = updateButton.Get()) {
        // Dropping the previous token first lets a second Setup replace the listener; otherwise
        // one click would run the handler twice.
        button->onClick.RemoveListener(_onUpdate);
        _onUpdate = button->onClick.AddListener(this, &Popup_ForeceUpdate::OnUpdateClick);
    }
    if (auto* button = exitButton.Get()) {
        button->onClick.RemoveListener(_onExit);
        _onExit = button->onClick.AddListener(this, &Popup_ForeceUpdate::OnExitClick);
    }
    FillTexts().Forget();
}

engine::Task<void> Popup_ForeceUpdate::FillTexts() {
    // The dialog may be destroyed while the read is pending, so after the co_await its members are
    // reached through the relocked pointer and not through this.
    auto self = engine::WeakSelf(this);
    auto service = ServiceLocator::FindService<ForceUpdateDescriptionService>();
    if (!service) co_return;
    std::shared_ptr<ForceUpdateDescriptionService> held = service;
    auto reading = held->GetForceUpdateDescription();
    ForceUpdateDescriptionConfigModel description;
    std::exception_ptr failure;
    try {
        description = co_await reading;
    } catch (...) {
        // Kept instead of handled here, so that the check for a destroyed dialog comes before
        // either outcome is acted on.
        failure = std::current_exception();
    }
    Popup_ForeceUpdate* me = self.Lock();
    if (!me) co_return;
    if (failure) {
        // The template's own texts stay; the buttons are bound already.
        engine::Log::Warning("the forced-update dialog keeps its own texts: no \"forceUpdateText\" to show");
        co_return;
    }
    if (auto* title = me->titleText.Get()) title->SetText(description.ForceUpdateText);
    if (auto* text = me->descriptionText.Get()) text->SetText(DescriptionOf(description.ForceUpdateOption));
}

void Popup_ForeceUpdate::OnUpdateClick() {
    if (auto links = ServiceLocator::FindService<DownloadLinkService>()) links->OpenDownloadLink();
}

void Popup_ForeceUpdate::OnExitClick() {
    engine::Application::Quit();
}

void Popup_ForeceUpdate::OnDestroy() {
    if (auto* button = updateButton.Get()) button->onClick.RemoveListener(_onUpdate);
    if (auto* button = exitButton.Get()) button->onClick.RemoveListener(_onExit);
}

void Popup_ForeceUpdate::Describe(engine::Fields<Popup_ForeceUpdate>& f) {
    f.Base<BasePopup>();
    f.Field("updateButton", &Popup_ForeceUpdate::updateButton);
    f.Field("exitButton", &Popup_ForeceUpdate::exitButton);
    f.Field("titleText", &Popup_ForeceUpdate::titleText);
    f.Field("descriptionText", &Popup_ForeceUpdate::descriptionText);
    f.Operation("OnUpdateClick", &Popup_ForeceUpdate::OnUpdateClick);
    f.Operation("OnExitClick", &Popup_ForeceUpdate::OnExitClick);
}

}  // namespace lab
