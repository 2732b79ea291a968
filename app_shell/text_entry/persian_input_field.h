// PersianInputField: the right-to-left face of a platform text input. The input takes the
// keystrokes; this overlay shows its value (or one star per UTF-16 unit for passwords) and the hint
// only while the value is empty.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace lab {

class PersianInputField : public engine::Component {
  public:
    engine::Ref<engine::Text> inputText;
    engine::Ref<engine::Text> placeHolder;
    engine::Ref<engine::InputField> inputField;
    bool isPassword = false;

    // Bound to the input's value-changed event; forms also call it when they fill in a stored value.
    void InputChange(std::string value);

    static void Describe(engine::Fields<PersianInputField>& f);
};

// What the overlay's label shows for `value`.
std::string PersianInputShownText(const std::string& value, bool isPassword);

}  // namespace lab
