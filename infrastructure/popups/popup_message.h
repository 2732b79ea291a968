// The generic dialog: a title, a message and up to two buttons, each running its action and then
// closing the dialog.
#pragma once

#include <functional>
#include <string>

#include "engine/core/callback.h"
#include "infrastructure/popups/base_popup.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace lab {

class Popup_Message : public BasePopup {
  public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Text> okText;
    engine::Ref<engine::Text> cancelText;
    // The confirm button and the second one; both sit in one row (the confirm button's parent).
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Button> closeButton;

    // A button shows only when its action is given; with neither, the row hides too and the dialog
    // closes only by the back key (when closable) or the manager. A button label takes its text
    // only when the template shows a placeholder there (an empty label stays empty).
    void Setup(std::string title, std::string message, std::function<void()> onButtonClick,
               std::function<void()> onCloseButtonClick, std::string okButtonText,
               std::string failedButtonText);

    void Button_OnClick();
    void CloseButton();

    static void Describe(engine::Fields<Popup_Message>& f);

  private:
    static void CanShowButton(const engine::Callback<>& action, engine::Button* buttonObject);
    static void SetText(std::string text, engine::Text* label);

    engine::Callback<> _onButtonClick;
    engine::Callback<> _onCloseButtonClick;
};

}  // namespace lab
