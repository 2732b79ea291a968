/*
 * Reads the typed phone number, turns its digits into ASCII and checks its form. ReadNumber is the
 * usual way in: it hides the label, converts, validates, and either returns the number or shows
 * the format message. That message is taken from the label itself before the label's text is first
 * replaced, so a server reply can borrow the label without losing it.
 */
#include "app_shell/sign_in/phone_number_entry.h"

#include "app_shell/text_entry/convert_number_to_persin.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace lab {

namespace {

// Both tables are two-byte UTF-8 runs: Persian 0xDB 0xB0..0xB9, Arabic-Indic 0xD9 0xA0..0xA9.
constexpr unsigned char kPersianLead = 0xDB;
constexpr unsigned char kPersianZero = 0xB0;
constexpr unsigned char kArabicIndicLead = 0xD9;
constexpr unsigned char kArabicIndicZero = 0xA0;

}  // namespace

// Works on bytes: 0xDB 0xB9 becomes '9', since 0xB9 - 0xB0 is 9. A pair with the same lead but
// another second byte, such as 0xDB 0x8C, is a letter and is copied unchanged, as is a lead byte
// that ends the text.
std::string ConvertPersianToEnglish(std::string_view input) {
    std::string converted;
    converted.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto lead = static_cast<unsigned char>(input[i]);
        if (i + 1 < input.size() && (lead == kPersianLead || lead == kArabicIndicLead)) {
            const auto next = static_cast<unsigned char>(input[i + 1]);
            const unsigned char zero = lead == kPersianLead ? kPersianZero : kArabicIndicZero;
            if (next >= zero && next <= zero + 9) {
                converted += static_cast<char>('0' + (next - zero));
                ++i;
                continue;
            }
        }
        converted += input[i];
    }
    return converted;
}

// Expects converted text, because the prefix is compared in ASCII. Counting UTF-16 units makes a
// two-byte letter count once, where size() would count it twice.
bool ValidateNumber(std::string_view number) {
    // The length as the text input counts it.
    return number.starts_with("09") && ConvertNumberToPersin::Utf16Length(number) == 11;
}

// Gives an empty text when either reference is unbound; ReadNumber then treats it like any number
// that breaks the rule.
std::string PhoneNumberEntry::TypedNumber() const {
    const PersianInputField* field = inputField.Get();
    const engine::InputField* input = field ? field->inputField.Get() : nullptr;
    return input ? input->text() : std::string();
}

std::optional<std::string> PhoneNumberEntry::ReadNumber() {
    KeepFormatMessage();
    ShowLabel(false);
    std::string number = ConvertPersianToEnglish(TypedNumber());
    if (ValidateNumber(number)) return number;
    if (engine::Text* label = numberValidtionError.Get()) label->SetText(_formatMessage.value_or(""));
    ShowLabel(true);
    return std::nullopt;
}

void PhoneNumberEntry::ShowNumberError(std::string text) {
    KeepFormatMessage();
    if (engine::Text* label = numberValidtionError.Get()) label->SetText(std::move(text));
    ShowLabel(true);
}

void PhoneNumberEntry::KeepFormatMessage() {
    // Only the first successful read counts. A later one could pick up a reply's text that
    // ShowNumberError has put on the label.
    if (_formatMessage) return;
    if (const engine::Text* label = numberValidtionError.Get()) _formatMessage = label->text();
}

void PhoneNumberEntry::ShowLabel(bool shown) {
    if (engine::Text* label = numberValidtionError.Get()) label->gameObject().SetActive(shown);
}

void PhoneNumberEntry::Describe(engine::Fields<PhoneNumberEntry>& f) {
    f.Field("inputField", &PhoneNumberEntry::inputField);
    f.Field("sendOtpButton", &PhoneNumberEntry::sendOtpButton);
    f.Field("numberValidtionError", &PhoneNumberEntry::numberValidtionError);
}

}  // namespace lab
