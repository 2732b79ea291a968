/*
 * Opens the address held in a text asset and closes the popup. Setup has to be called to bind the
 * button.
 */
#include "app_shell/sign_in/popup_redirect_to_web.h"

#include <string>
#include "app_shell/sign_in/sign_in_steps.h"

#include "engine/core/log.h"
#include "engine/device/application.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"

namespace lab {

namespace {

// The asset as stored, without the line end an editor leaves.
std::string AddressOf(const engine::TextAsset* asset) {
    if (!asset) return {};
    std::string address = asset->text;
    // An asset ending in "\r\n" loses both characters, while spaces inside or in front stay. Text
    // made only of these characters ends up empty, which the caller treats as no address.
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r' || address.back() == ' '))
        address.pop_back();
    return address;
}

}  // namespace

void Popup_RedirectToWeb::Setup() {
    BindClick(redirectButton, this, &Popup_RedirectToWeb::OnRedirectToWebPressed);
}

void Popup_RedirectToWeb::OnRedirectToWebPressed() {
    const std::string address = AddressOf(webSiteAddress.get());
    // An empty address never reaches OpenURL. Both failures are only logged, and the popup closes
    // either way.
    if (address.empty() || !engine::Application::OpenURL(address))
        engine::Log::Warning("the web site could not be opened");
    ClosePopup();
}

void Popup_RedirectToWeb::Describe(engine::Fields<Popup_RedirectToWeb>& f) {
    f.Base<BasePopup>();
    f.Field("redirectButton", &Popup_RedirectToWeb::redirectButton);
    f.Field("webSiteAddress", &Popup_RedirectToWeb::webSiteAddress);
    f.Operation("OnRedirectToWebPressed", &Popup_RedirectToWeb::OnRedirectToWebPressed);
}

}  // namespace lab
