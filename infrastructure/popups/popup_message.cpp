/*
 * Fills the dialog in one call and keeps its two actions until a tap needs them. Setup stores the
 * texts and actions, derives from the actions which buttons are visible, and attaches the tap
 * handlers; a tap then runs the stored action and calls ClosePopup. Setup tests each reference
 * first, so a template without some label or button is accepted.
 */
#include "infrastructure/popups/popup_message.h"

#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace lab {

void Popup_Message::Setup(std::string title, std::string message, std::function<void()> onButtonClick,
                          std::function<void()> onCloseButtonClick, std::string okButtonText,
                          std::string failedButtonText) {
    if (engine::Text* label = titleText.Get()) label->SetText(std::move(title));
    if (engine::Text* label = messageText.Get()) label->SetText(std::move(message));

    _onButtonClick = std::move(onButtonClick);
    _onCloseButtonClick = std::move(onCloseButtonClick);

    // The members are tested because the parameters have already been moved from. Visibility is
    // set on every call, so a button hidden by one Setup returns when a later one gives it an
    // action.
    CanShowButton(_onButtonClick, button.Get());
    CanShowButton(_onCloseButtonClick, closeButton.Get());
    if (engine::Button* confirm = button.Get()) {
        // With only a close action the confirm button is inactive, yet the row must stay active
        // because the close button sits in it too.
        if (engine::Transform* row = confirm->transform().parent())
            row->gameObject().SetActive(_onButtonClick || _onCloseButtonClick);
    }

    // Setup may run again on the same dialog; one tap must still run one action once.
    if (engine::Button* confirm = button.Get()) {
        confirm->onClick.RemoveListener(this, &Popup_Message::Button_OnClick);
        confirm->onClick.AddListener(this, &Popup_Message::Button_OnClick);
    }
    if (engine::Button* second = closeButton.Get()) {
        second->onClick.RemoveListener(this, &Popup_Message::CloseButton);
        second->onClick.AddListener(this, &Popup_Message::CloseButton);
    }

    SetText(std::move(okButtonText), okText.Get());
    SetText(std::move(failedButtonText), cancelText.Get());
}

void Popup_Message::Button_OnClick() {
    // Needs a non-empty action; Setup keeps the button inactive when there is none.
    _onButtonClick();
    ClosePopup();
}

void Popup_Message::CloseButton() {
    _onCloseButtonClick();
    ClosePopup();
}

void Popup_Message::CanShowButton(const engine::Callback<>& action, engine::Button* buttonObject) {
    if (buttonObject) buttonObject->gameObject().SetActive(static_cast<bool>(action));
}

void Popup_Message::SetText(std::string text, engine::Text* label) {
    // The label's current text decides: "OK" is replaced, "" is left alone. An empty new text
    // therefore blanks the label for later calls too.
    if (label && !label->text().empty()) label->SetText(std::move(text));
}

void Popup_Message::Describe(engine::Fields<Popup_Message>& f) {
    f.Base<BasePopup>();
    f.Field("titleText", &Popup_Message::titleText);
    f.Field("messageText", &Popup_Message::messageText);
    f.Field("okText", &Popup_Message::okText);
    f.Field("cancelText", &Popup_Message::cancelText);
    f.Field("button", &Popup_Message::button);
    f.Field("closeButton", &Popup_Message::closeButton);
    f.Operation("Button_OnClick", &Popup_Message::Button_OnClick);
    f.Operation("CloseButton", &Popup_Message::CloseButton);
}

}  // namespace lab
