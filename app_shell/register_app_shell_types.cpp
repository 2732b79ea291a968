#include "app_shell/register_app_shell_types.h"

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/presenters/button_presenter.h"
#include "app_shell/text_entry/keyboard_scroll.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "engine/serial/type_registry.h"

namespace lab {

void RegisterAppShellTypes(engine::TypeRegistry& registry) {
    registry.RegisterComponent<BasePresenter>("BasePresenter");
    registry.RegisterComponent<ButtonPresenter>("ButtonPresenter");
    registry.RegisterComponent<PersianInputField>("PersianInputField");
    registry.RegisterComponent<KeyboardScrollManager>("KeyboardScrollManager");
    registry.RegisterComponent<KeyboardAwareInput>("KeyboardAwareInput");
}

}  // namespace lab
