// The video popup: its open button hands the video's URL to the system player (the popup stays
// open), its close button slides it away.
#pragma once

#include <string>

#include "infrastructure/popups/base_popup.h"

namespace engine {
class Button;
}

namespace lab {

class Popup_VideoPlayerExynos : public BasePopup {
  public:
    engine::Ref<engine::Button> buttonOpen;
    engine::Ref<engine::Button> buttonClose;
    std::string videoUrl;

    // Keeps the URL and binds the two buttons (once, however often it is set up).
    void Setup(std::string videoUrl);
    // Logs the URL, then opens it on the main thread through the dispatcher.
    void OnClickShowVideo();
    void OnClickClose();

    static void Describe(engine::Fields<Popup_VideoPlayerExynos>& f);
};

}  // namespace lab
