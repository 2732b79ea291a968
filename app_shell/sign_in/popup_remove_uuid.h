// The device-release popup the sign-in opens when the account is bound to another device. This
// form shows the server's message and keeps the step that follows a release; the release itself
// (number, code, the two requests) is built on the shared phone and code entry.
#pragma once

#include <functional>
#include <string>

#include "engine/core/callback.h"
#include "infrastructure/popups/base_popup.h"

namespace engine {
class Text;
}

namespace lab {

class Popup_RemoveUUID : public BasePopup {
  public:
    engine::Ref<engine::Text> messageText;

    // `nextStep` runs once the account was released to this device.
    void Setup(std::string message, std::function<void()> nextStep);

    static void Describe(engine::Fields<Popup_RemoveUUID>& f);

  protected:
    engine::Callback<> _nextStep;
};

}  // namespace lab
