/*
 * Offers a download and hands it on. Either Setup keeps its model, shows title, text and size, and
 * binds the button; the tap then copies the model's values into a new Popup_DownloadExperiment,
 * which does the downloading, and this popup closes. Of the two models just one is held at a time,
 * and the tap reads whichever it finds. The caller's callback is only stored here and passed
 * along, to be run by the download popup.
 */
#include "app_shell/content_delivery/popup_experiment_download_info.h"

#include "app_shell/content_delivery/popup_download_experiment.h"
#include "app_shell/content_delivery/popup_picture.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

// Whole-number division drops the remainder, so anything below 1048576 bytes shows as 0.
std::string Popup_ExperimentDownloadInfo::SizeText(std::int64_t bytes) {
    return std::to_string(bytes / 1048576) + "مگابایت ";
}

void Popup_ExperimentDownloadInfo::Setup(RoadmapModel _model, std::int64_t exprimentSize,
                                         std::function<void()> onComplete, bool canDownload) {
    // Clearing the other model matters because the tap looks at _item first: one left from an
    // earlier Setup would be downloaded in place of this entry.
    _item.reset();
    _roadmap = std::move(_model);
    if (auto* header = headerText.Get()) header->SetText(_roadmap->title);
    if (auto* description = descriptionText.Get()) description->SetText(_roadmap->LongDescription);
    if (auto* info = downloadInfoText.Get()) info->SetText(SizeText(exprimentSize));
    // The fetch gets the Ref itself and not a raw pointer, since it runs on after Setup has
    // returned.
    FetchPicture(image, _roadmap->imagePreview).Forget();
    BindDownload(false, std::move(onComplete));
    // Button and mark are switched as opposites, so exactly one of them shows. Both are set each
    // time because an earlier Setup may have left them the other way round.
    if (auto* button = downloadButton.Get()) button->gameObject().SetActive(canDownload);
    if (auto* mark = cannotDownload.Get()) mark->gameObject().SetActive(!canDownload);
}

void Popup_ExperimentDownloadInfo::Setup(StudyClosetItemModel _model, std::int64_t exprimentSize,
                                         std::function<void()> onComplete) {
    _roadmap.reset();
    _item = std::move(_model);
    if (auto* header = headerText.Get()) header->SetText(_item->Name);
    if (auto* description = descriptionText.Get()) description->SetText(_item->brief);
    if (auto* info = downloadInfoText.Get()) info->SetText(SizeText(exprimentSize));
    ShowPicture(image.Get(), textureDownload);
    BindDownload(true, std::move(onComplete));
    // An earlier Setup with canDownload false may have hidden the button, so it is switched on
    // explicitly.
    if (auto* button = downloadButton.Get()) button->gameObject().SetActive(true);
    if (auto* mark = cannotDownload.Get()) mark->gameObject().SetActive(false);
}

// The form is fixed in the listener at binding time, while the callback is kept in a member and
// read at the tap. Without a button the callback is still stored and nothing is bound.
void Popup_ExperimentDownloadInfo::BindDownload(bool isGanjeh, std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    engine::Button* button = downloadButton.Get();
    if (!button) return;
    // With the old listener left in place, one tap after a second Setup would call
    // StartDownloadButton twice, with possibly different forms.
    button->onClick.RemoveListener(_onDownload);
    _onDownload =
        button->onClick.AddListener([self = engine::Ref<Popup_ExperimentDownloadInfo>(this), isGanjeh] {
            if (auto* popup = self.Get()) popup->StartDownloadButton(isGanjeh);
        });
}

void Popup_ExperimentDownloadInfo::StartDownloadButton(bool isGanjeh) {
    // A second tap during the closing slide would start a second download of the same content.
    if (_downloadOpened) return;
    std::string title, description, id, picture, key;
    // If neither model is set, the strings stay empty.
    if (_item) {
        title = _item->Name;
        description = _item->brief;
        id = _item->Id;
        picture = _item->ImageUrl;
        key = _item->sceneName;
    } else if (_roadmap) {
        title = _roadmap->title;
        description = _roadmap->LongDescription;
        id = _roadmap->id;
        picture = _roadmap->imagePreview;
        key = _roadmap->scene;
    }
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    // Set only once the popup manager is found, so a tap that could not open anything does not use
    // up the offer.
    _downloadOpened = true;
    Popup_DownloadExperiment* download = popups->OpenPopup<Popup_DownloadExperiment>(true);
    // The values go over as copies, so the download popup needs nothing from this one after it has
    // closed.
    download->Setup(isGanjeh, title, description, id, picture, key, _onComplete);
    ClosePopup();
}

void Popup_ExperimentDownloadInfo::OnDestroy() {
    // The button may already be gone when the popup is destroyed, hence the check before
    // unbinding.
    if (auto* button = downloadButton.Get()) button->onClick.RemoveListener(_onDownload);
}

// Only the references set in the template are listed. The models, the callback and the tap flag
// exist at run time only.
void Popup_ExperimentDownloadInfo::Describe(engine::Fields<Popup_ExperimentDownloadInfo>& f) {
    f.Base<BasePopup>();
    f.Field("headerText", &Popup_ExperimentDownloadInfo::headerText);
    f.Field("descriptionText", &Popup_ExperimentDownloadInfo::descriptionText);
    f.Field("downloadInfoText", &Popup_ExperimentDownloadInfo::downloadInfoText);
    f.Field("downloadButton", &Popup_ExperimentDownloadInfo::downloadButton);
    f.Field("cannotDownload", &Popup_ExperimentDownloadInfo::cannotDownload);
    f.Field("image", &Popup_ExperimentDownloadInfo::image);
    f.Field("textureDownload", &Popup_ExperimentDownloadInfo::textureDownload);
}

}  // namespace lab
