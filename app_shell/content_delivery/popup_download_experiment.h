// The download of one experiment's (or study-closet item's) content with a progress bar: started
// by Setup, recorded in DownloadedExperiment when it succeeds, then the popup closes and the
// caller's completion runs. Its pause button opens Popup_ResumeDownload over it.
//
// A download that fails, or cannot start because the device is offline, shows 0 % and logs why;
// the popup stays, and its pause dialog's stop closes it. The back key does not close it, so a
// running download always ends in a recorded id or an explicit stop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/content/content_operation.h"
#include "engine/core/delegate.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_DownloadExperiment : public BasePopup {
  public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::RawImage> exprimentImage;
    // The completion fraction, 0 to 1.
    engine::Ref<engine::Slider> progress;
    engine::Ref<engine::Button> pauseButton;
    std::shared_ptr<engine::Texture2D> textureDownload;

    // The content key to download; every Setup replaces it.
    std::string sceneAddress = "Kidney";
    // Recorded when the download succeeds.
    std::string Id;
    engine::ContentOperation<void> downloadHandle;
    bool isDownloading = false;
    std::function<void()> onComplete;

    // Fills the popup and starts the download at once.
    void Setup(bool isGanjeh, std::string title, std::string description, std::string id,
               std::string imageUrl, std::string sceneName, std::function<void()> onComplete);
    void DownloadAndLoadScene();
    // Appends Id to DownloadedExperiment (again, when it is there already) and stores the list.
    void SetDownloadedExperimentIdInSystem();

    // The pause button: opens the pause dialog; the download runs on under it.
    void OnPauseButton();

    // The fraction times 100, a half going to the even neighbour, then "%": 0.625 -> "62%".
    static std::string PercentText(float fraction);

    void Update() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_DownloadExperiment>& f);

  private:
    void OnDownloadCompleted(const engine::ContentOperation<void>& operation);
    void ShowFraction(float fraction);
    // The pause dialog's stop: gives the download up and closes this popup.
    void StopDownload();

    engine::DelegateToken _onPause{};
};

}  // namespace lab
