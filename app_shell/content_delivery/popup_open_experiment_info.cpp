/*
 * Shows an experiment's time and rewards and launches its scene from the start button. Setup keeps
 * the scene key, StartExperiment starts the LoadScene routine, and that routine closes the popup
 * before it opens the loading dialog. LoadExperimentScene is static and gets the key as an
 * argument, so it needs nothing from the popup.
 */
#include "app_shell/content_delivery/popup_open_experiment_info.h"

#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"

namespace lab {

// Integer division drops the seconds: 330 gives "5" and 59 gives "0". 5940 gives "99", while 6000
// would give the three characters of "100" and so becomes "5".
std::string Popup_OpenExperimentInfo::MinutesText(int seconds) {
    const std::string minutes = std::to_string(seconds / 60);
    return minutes.size() > 2 ? "5" : minutes;
}

void Popup_OpenExperimentInfo::Setup(int timer_, int coin_, int diamon, std::string expriemtnSceneName) {
    if (auto* label = timer.Get()) label->SetText(MinutesText(timer_));
    if (auto* label = coin.Get()) label->SetText(std::to_string(coin_));
    if (auto* label = diamond.Get()) label->SetText(std::to_string(diamon));
    _sceneName = std::move(expriemtnSceneName);
    if (auto* button = startButton.Get()) {
        button->onClick.RemoveListener(_onStart);
        _onStart = button->onClick.AddListener(this, &Popup_OpenExperimentInfo::StartExperiment);
    }
}

void Popup_OpenExperimentInfo::StartExperiment() {
    // A second tap during the closing slide must not load the scene twice.
    if (_launching) return;
    // Nothing sets this back, so one popup launches at most once, even if Setup is called again.
    _launching = true;
    StartRoutine(LoadScene());
}

engine::Routine Popup_OpenExperimentInfo::LoadScene() {
    // The popup is destroyed when its slide ends, before the loading dialog's open action runs, so
    // the key travels with the routine and the action.
    const std::string key = _sceneName;
    ClosePopup();
    co_await engine::WaitForSeconds{kCloseWait};
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) co_return;
    Popup_LoadingPopup* loading = popups->OpenPopup<Popup_LoadingPopup>(true);
    loading->Setup([key] { LoadExperimentScene(key); }, kLoadingAutoClose);
}

void Popup_OpenExperimentInfo::LoadExperimentScene(const std::string& key) {
    auto load = engine::ContentCatalog::LoadScene(key);
    // The completion handler holds its own copy of the key, because the reference parameter may no
    // longer be valid when the load ends.
    load.AddCompleted([key](const engine::ContentOperation<engine::SceneInstance>& operation) {
        if (operation.Status() != engine::ContentOperationStatus::Succeeded)
            engine::Log::Warning("the experiment scene '" + key +
                                 "' could not be loaded: " + operation.ErrorText());
        if (auto popups = ServiceLocator::FindService<IPopupManager>()) popups->RemoveAllPopups();
    });
}

void Popup_OpenExperimentInfo::OnDestroy() {
    if (auto* button = startButton.Get()) button->onClick.RemoveListener(_onStart);
}

void Popup_OpenExperimentInfo::Describe(engine::Fields<Popup_OpenExperimentInfo>& f) {
    f.Base<BasePopup>();
    f.Field("timer", &Popup_OpenExperimentInfo::timer);
    f.Field("coin", &Popup_OpenExperimentInfo::coin);
    f.Field("diamond", &Popup_OpenExperimentInfo::diamond);
    f.Field("startButton", &Popup_OpenExperimentInfo::startButton);
    f.Operation("StartExperiment", &Popup_OpenExperimentInfo::StartExperiment);
}

}  // namespace lab
