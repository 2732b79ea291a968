/*
 * Connects the popup's two buttons to their actions. Setup stores the URL and attaches the
 * handlers; after that a click either queues the URL for the system player or closes the popup.
 */
#include "services/video_player/popup_video_player_exynos.h"

#include <functional>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/device/url_opener.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"

namespace lab {

void Popup_VideoPlayerExynos::Setup(std::string url) {
    videoUrl = std::move(url);
    if (engine::Button* open = buttonOpen.Get()) {
        // Removing the handler before adding it keeps a second Setup from attaching it twice, so
        // one click queues the URL once. A button reference that yields null is skipped.
        open->onClick.RemoveListener(this, &Popup_VideoPlayerExynos::OnClickShowVideo);
        open->onClick.AddListener(this, &Popup_VideoPlayerExynos::OnClickShowVideo);
    }
    if (engine::Button* close = buttonClose.Get()) {
        close->onClick.RemoveListener(this, &Popup_VideoPlayerExynos::OnClickClose);
        close->onClick.AddListener(this, &Popup_VideoPlayerExynos::OnClickClose);
    }
}

void Popup_VideoPlayerExynos::OnClickShowVideo() {
    engine::Log::Info(videoUrl);
    // The action holds the URL, not the popup, which may close before the queue runs.
    std::function<void()> open = [url = videoUrl] {
        if (!engine::UrlOpener::Open(url))
            engine::Log::Warning("the video could not be handed to the system player");
    };
    // The result is dropped with Forget, so the click does not wait for the opening, and a refusal
    // shows up only as the warning above.
    engine::Dispatcher::Main().Enqueue(std::move(open)).Forget();
}

void Popup_VideoPlayerExynos::OnClickClose() {
    ClosePopup();
}

void Popup_VideoPlayerExynos::Describe(engine::Fields<Popup_VideoPlayerExynos>& f) {
    f.Base<BasePopup>();
    f.Field("buttonOpen", &Popup_VideoPlayerExynos::buttonOpen);
    f.Field("buttonClose", &Popup_VideoPlayerExynos::buttonClose);
    f.Field("videoUrl", &Popup_VideoPlayerExynos::videoUrl);
    f.Operation("OnClickShowVideo", &Popup_VideoPlayerExynos::OnClickShowVideo);
    f.Operation("OnClickClose", &Popup_VideoPlayerExynos::OnClickClose);
}

}  // namespace lab
