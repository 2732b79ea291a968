/*
 * Fills the popup from one StudyClosetItemModel and serves its start, video and back buttons.
 * Setup stores the model first, because both button handlers read it when tapped instead of
 * carrying a copy of their own. A non-empty video address decides between the video objects and
 * the picture, and fetching the picture is the only part of Setup that is awaited. StartExperiment
 * and BackFromIt both write SelectedGanjehID before they close the popup, one with the scene name
 * and the other with an empty string.
 */
#include "app_shell/content_delivery/popup_ganje_expriment.h"

#include <exception>
#include <stdexcept>

#include "app_shell/content_delivery/popup_picture.h"
#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "services/video_player/video_player_service.h"

namespace lab {

engine::Task<void> Popup_GanjeExpriment::Setup(StudyClosetItemModel model) {
    _model = std::move(model);
    if (auto* text = descriptionText.Get()) text->SetText(_model.Description);
    if (auto* buttons = experimentButtons.Get()) buttons->SetActive(_model.type == "experiment");
    if (auto* button = startExperiment.Get()) {
        // Dropping the listener of an earlier Setup keeps a single one on the button, so one tap
        // starts one load.
        button->onClick.RemoveListener(_onStart);
        _onStart = button->onClick.AddListener([self = engine::Ref<Popup_GanjeExpriment>(this)] {
            if (auto* popup = self.Get()) popup->StartExperiment().Forget();
        });
    }
    const bool hasVideo = !_model.video.empty();
    for (const auto& ref : videoObjects)
        if (auto* object = ref.Get()) object->SetActive(hasVideo);
    if (auto* image = imagePic.Get()) image->gameObject().SetActive(!hasVideo);
    if (hasVideo) {
        if (auto* button = startVideo.Get()) {
            button->onClick.RemoveListener(_onVideo);
            _onVideo = button->onClick.AddListener(this, &Popup_GanjeExpriment::PlayVideo);
        }
        // An item with a video never has its images fetched, since the picture object was just
        // switched off.
        co_return;
    }
    if (_model.Images.empty()) co_return;
    engine::Task<void> picture = FetchPicture(imagePic, _model.Images.front());
    co_await picture;
}

void Popup_GanjeExpriment::PlayVideo() {
    auto videos = ServiceLocator::FindService<VideoPlayerService>();
    if (!videos) return;
    videos->OpenVideoPlayer(_model.video).Forget();
}

engine::Task<void> Popup_GanjeExpriment::StartExperiment() {
    // The coroutine can outlive the popup, so after the await it uses only locals and reaches the
    // popup again through Lock.
    auto self = engine::WeakSelf(this);
    // Copied: the popup may be gone when the load ends (a loaded scene replaces the menu).
    const std::string sceneName = _model.sceneName;
    engine::Ref<Popup_LoadingPopup> loading;
    try {
        auto popups = ServiceLocator::FindService<IPopupManager>();
        // Caught by the handler below, so a missing manager is logged like a failed load and no
        // load is begun.
        if (!popups) throw std::runtime_error("no IPopupManager is registered to show the loading dialog");
        Popup_LoadingPopup* dialog = popups->OpenPopup<Popup_LoadingPopup>(true);
        dialog->Setup(nullptr, 10.0f);
        loading = dialog;
        auto load = engine::ContentCatalog::LoadScene(sceneName);
        engine::Task<void> loaded = load.Wait();
        co_await loaded;
        // The wait ends for a failed load as well; only the status tells the two apart.
        if (load.Status() != engine::ContentOperationStatus::Succeeded)
            throw std::runtime_error("Scene load failed: " + sceneName);
    } catch (const std::exception& e) {
        engine::Log::Error("[StartExperiment] Failed to load scene '" + sceneName + "': " + e.what());
    }
    // The handler above does not rethrow, so these last steps run whether or not the scene loaded,
    // each checking that its target still exists.
    if (auto data = ServiceLocator::FindService<IDataManager>()) data->SetValue<SelectedGanjehID>(sceneName);
    if (auto* dialog = loading.Get()) dialog->FinishLoading();
    if (auto* popup = self.Lock()) popup->ClosePopup();
}

void Popup_GanjeExpriment::BackFromIt() {
    if (auto data = ServiceLocator::FindService<IDataManager>()) data->SetValue<SelectedGanjehID>("");
    ClosePopup();
}

void Popup_GanjeExpriment::OnDestroy() {
    if (auto* button = startVideo.Get()) button->onClick.RemoveListener(_onVideo);
    if (auto* button = startExperiment.Get()) button->onClick.RemoveListener(_onStart);
}

void Popup_GanjeExpriment::Describe(engine::Fields<Popup_GanjeExpriment>& f) {
    f.Base<BasePopup>();
    f.Field("descriptionText", &Popup_GanjeExpriment::descriptionText);
    f.Field("startExperiment", &Popup_GanjeExpriment::startExperiment);
    f.Field("startVideo", &Popup_GanjeExpriment::startVideo);
    f.Field("experimentButtons", &Popup_GanjeExpriment::experimentButtons);
    f.Field("imagePic", &Popup_GanjeExpriment::imagePic);
    f.Field("videoObjects", &Popup_GanjeExpriment::videoObjects);
    f.Operation("PlayVideo", &Popup_GanjeExpriment::PlayVideo);
    f.Operation("BackFromIt", &Popup_GanjeExpriment::BackFromIt);
}

}  // namespace lab
