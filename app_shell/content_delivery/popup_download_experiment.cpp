/*
 * Runs one content download behind a popup. Setup fills the labels and asks the downloader for an
 * operation; from then on Update copies its fraction to the bar and label for as long as
 * isDownloading is true. The operation's completion ends that phase: success records the id,
 * closes the popup and runs the caller's callback, while failure puts the display back to zero and
 * leaves the popup open. Stopping from the pause dialog is the other way out, and it neither
 * records nor calls back.
 */
#include "app_shell/content_delivery/popup_download_experiment.h"

#include <cmath>

#include "app_shell/content_delivery/popup_picture.h"
#include "app_shell/content_delivery/popup_resume_download.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/cache/addressable_downloader.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

// The product is formed in double, so a half such as 12.5 stays exact and the even rule gives 12.
std::string Popup_DownloadExperiment::PercentText(float fraction) {
    // nearbyint rounds in the current mode, to nearest with halves to even.
    return std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(fraction) * 100.0))) + "%";
}

void Popup_DownloadExperiment::Setup(bool isGanjeh, std::string title_, std::string description_,
                                     std::string id, std::string imageUrl, std::string sceneName,
                                     std::function<void()> onComplete_) {
    Id = std::move(id);
    if (auto* label = title.Get()) label->SetText(std::move(title_));
    if (auto* label = description.Get()) label->SetText(std::move(description_));
    sceneAddress = std::move(sceneName);
    if (isGanjeh) {
        // This form has its picture at hand and never uses imageUrl. The other one fetches it in
        // the background and does not hold up the download.
        ShowPicture(exprimentImage.Get(), textureDownload);
    } else {
        FetchPicture(exprimentImage, std::move(imageUrl)).Forget();
    }
    DownloadAndLoadScene();
    if (auto* button = pauseButton.Get()) {
        // Drops the listener of an earlier Setup. Otherwise one tap after a second Setup would
        // open two pause dialogs.
        button->onClick.RemoveListener(_onPause);
        _onPause = button->onClick.AddListener(this, &Popup_DownloadExperiment::OnPauseButton);
    }
    onComplete = std::move(onComplete_);
}

void Popup_DownloadExperiment::DownloadAndLoadScene() {
    auto downloader = ServiceLocator::FindService<IAddressableDownloader>();
    // Without a downloader an empty operation takes the handle's place, so both reasons for not
    // starting meet in the one check below.
    downloadHandle = downloader ? downloader->DownloadAsset(sceneAddress) : engine::ContentOperation<void>();
    if (!downloadHandle.IsValid()) {
        // Offline: nothing will complete, so the popup shows where it stands at once.
        isDownloading = false;
        ShowFraction(0.0f);
        engine::Log::Warning("the download of '" + sceneAddress + "' did not start: " +
                             (downloader ? "the device is offline" : "no content downloader is installed"));
        return;
    }
    // The operation can outlive the popup, so the callback holds a Ref and does nothing once the
    // popup has been destroyed.
    downloadHandle.AddCompleted([self = engine::Ref<Popup_DownloadExperiment>(this)](
                                    const engine::ContentOperation<void>& operation) {
        if (auto* popup = self.Get()) popup->OnDownloadCompleted(operation);
    });
    isDownloading = true;
}

void Popup_DownloadExperiment::Update() {
    // The flag guards the handle, which is invalid when nothing started and after a stop has
    // released it.
    if (isDownloading) ShowFraction(downloadHandle.PercentComplete());
}

void Popup_DownloadExperiment::ShowFraction(float fraction) {
    if (auto* bar = progress.Get()) bar->SetValue(fraction);
    if (auto* label = progressText.Get()) label->SetText(PercentText(fraction));
}

void Popup_DownloadExperiment::OnDownloadCompleted(const engine::ContentOperation<void>& operation) {
    isDownloading = false;
    if (operation.Status() != engine::ContentOperationStatus::Succeeded) {
        // Progress may have got well past zero before the failure, and the last fraction would
        // otherwise stay on screen.
        ShowFraction(0.0f);
        engine::Log::Warning("the download of '" + sceneAddress + "' failed: " + operation.ErrorText());
        return;
    }
    // The id is stored before the callback runs, so a caller that reads the list there already
    // finds it.
    SetDownloadedExperimentIdInSystem();
    ClosePopup();
    if (onComplete) onComplete();
}

void Popup_DownloadExperiment::SetDownloadedExperimentIdInSystem() {
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!data) return;
    std::shared_ptr<std::vector<std::string>> list = data->GetValue<DownloadedExperiment>().Value;
    // The stored list is shared, so the id goes into a copy that then replaces it, and whoever
    // holds the old list sees no change. A missing list counts as empty.
    auto updated = std::make_shared<std::vector<std::string>>(list ? *list : std::vector<std::string>());
    updated->push_back(Id);
    data->SetValue<DownloadedExperiment>(updated);
}

void Popup_DownloadExperiment::OnPauseButton() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    Popup_ResumeDownload* dialog = popups->OpenPopup<Popup_ResumeDownload>(true);
    engine::Ref<Popup_DownloadExperiment> self(this);
    dialog->Setup(
        [self] {
            // Once this popup has gone (the download finished under the dialog), stop only closes the
            // dialog: the finished download stays.
            Popup_DownloadExperiment* popup = self.Get();
            // The closing test covers the slide after a finished download, when the popup still
            // exists but must not be closed again.
            if (popup && !popup->isClosing()) popup->StopDownload();
        },
        [] {});
}

void Popup_DownloadExperiment::StopDownload() {
    // Released only while running. After a failed download the flag is already false, and stop
    // just closes the popup.
    if (isDownloading) downloadHandle.Release();
    isDownloading = false;
    ClosePopup();
}

void Popup_DownloadExperiment::OnDestroy() {
    if (auto* button = pauseButton.Get()) button->onClick.RemoveListener(_onPause);
}

// Only the template's references and the default key are listed. The id, the handle, the flag and
// the callback are run-time state and stay out.
void Popup_DownloadExperiment::Describe(engine::Fields<Popup_DownloadExperiment>& f) {
    f.Base<BasePopup>();
    f.Field("title", &Popup_DownloadExperiment::title);
    f.Field("description", &Popup_DownloadExperiment::description);
    f.Field("progressText", &Popup_DownloadExperiment::progressText);
    f.Field("exprimentImage", &Popup_DownloadExperiment::exprimentImage);
    f.Field("progress", &Popup_DownloadExperiment::progress);
    f.Field("pauseButton", &Popup_DownloadExperiment::pauseButton);
    f.Field("textureDownload", &Popup_DownloadExperiment::textureDownload);
    f.Field("sceneAddress", &Popup_DownloadExperiment::sceneAddress);
    f.Operation("OnPauseButton", &Popup_DownloadExperiment::OnPauseButton);
}

}  // namespace lab
