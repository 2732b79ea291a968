/*
 * Mirrors an input's value into a label, masking it for passwords, and toggles the hint. Label and
 * hint are each optional and updated independently.
 */
#include "app_shell/text_entry/persian_input_field.h"

#include "app_shell/text_entry/convert_number_to_persin.h"

namespace lab {

std::string PersianInputShownText(const std::string& value, bool isPassword) {
    if (!isPassword) return value;
    // Stars follow UTF-16 units, not bytes: a letter plus one character above U+FFFF gives three.
    return std::string(ConvertNumberToPersin::Utf16Length(value), '*');
}

void PersianInputField::InputChange(std::string value) {
    // The test uses the raw value, before any masking.
    if (auto* hint = placeHolder.Get()) hint->gameObject().SetActive(value.empty());
    if (auto* label = inputText.Get()) label->SetText(PersianInputShownText(value, isPassword));
}

void PersianInputField::Describe(engine::Fields<PersianInputField>& f) {
    f.Field("inputText", &PersianInputField::inputText);
    f.Field("placeHolder", &PersianInputField::placeHolder);
    f.Field("inputField", &PersianInputField::inputField);
    f.Field("isPassword", &PersianInputField::isPassword);
    f.Operation("InputChange", &PersianInputField::InputChange);
}

}  // namespace lab
