// The phone-number field every sign-in surface shares: digit normalisation, the number rule and
// the common start of the number step. The surfaces (school and consumer sign-in, the device
// release popup) derive from PhoneNumberEntry beside their own base and decide what a valid
// number leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_shell/text_entry/persian_input_field.h"
#include "engine/core/ref.h"
#include "engine/serial/json_model.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace lab {

// Persian (U+06F0..U+06F9) and Arabic-Indic (U+0660..U+0669) digits become ASCII digits; every
// other character stays as it is, nothing is trimmed.
std::string ConvertPersianToEnglish(std::string_view input);

// "09" followed by nine more characters, whatever they are: the server checks the rest.
bool ValidateNumber(std::string_view number);

class PhoneNumberEntry {
  public:
    engine::Ref<PersianInputField> inputField;
    engine::Ref<engine::Button> sendOtpButton;
    // Holds the format message as the scene writes it; replies may show their own text here.
    engine::Ref<engine::Text> numberValidtionError;

    virtual ~PhoneNumberEntry() = default;

    // The common start of the number step: hides the label, converts the typed text and applies the
    // rule. A number that breaks it shows the format message and yields nothing.
    std::optional<std::string> ReadNumber();
    // Shows a reply's own text on the label; the next format failure shows the format message again.
    void ShowNumberError(std::string text);
    // The typed text, unconverted.
    std::string TypedNumber() const;

    static void Describe(engine::Fields<PhoneNumberEntry>& f);

  private:
    void KeepFormatMessage();
    void ShowLabel(bool shown);

    std::optional<std::string> _formatMessage;
};

}  // namespace lab
