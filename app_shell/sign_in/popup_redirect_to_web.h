// The popup for a number the server does not know: its button opens the product's web site in the
// system browser and closes the popup.
#pragma once

#include <memory>

#include "engine/serial/data_asset.h"
#include "infrastructure/popups/base_popup.h"

namespace engine {
class Button;
}

namespace lab {

class Popup_RedirectToWeb : public BasePopup {
  public:
    engine::Ref<engine::Button> redirectButton;
    // The text asset holding the site's address.
    std::shared_ptr<engine::TextAsset> webSiteAddress;

    void Setup();
    void OnRedirectToWebPressed();

    static void Describe(engine::Fields<Popup_RedirectToWeb>& f);
};

}  // namespace lab
