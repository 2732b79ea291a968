#include "app_shell/sign_in/popup_remove_uuid.h"

#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"

namespace lab {

void Popup_RemoveUUID::Setup(std::string message, std::function<void()> nextStep) {
    if (engine::Text* label = messageText.Get()) label->SetText(std::move(message));
    _nextStep = std::move(nextStep);
}

void Popup_RemoveUUID::Describe(engine::Fields<Popup_RemoveUUID>& f) {
    f.Base<BasePopup>();
    f.Field("messageText", &Popup_RemoveUUID::messageText);
}

}  // namespace lab
