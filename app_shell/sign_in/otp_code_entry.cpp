/*
 * Mirrors the text of one hidden input into a row of labels and runs the resend countdown beside
 * it. Each change of the input goes through UpdateDigitFields, which cleans the text, fills the
 * boxes and decides whether submit is enabled. StartResendCooldown and UpdateTimer share
 * currentTimer, isTimerRunning and the resend button. Scene references are looked up at each use
 * and skipped when empty, so a surface may leave some unbound.
 */
#include "app_shell/sign_in/otp_code_entry.h"

#include <charconv>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace lab {

// A whole value goes through an integer, so 44.0f gives "44"; anything else takes the shortest
// text that reads back as the same float, so 2.5f gives "2.5".
std::string FormatCooldownSeconds(float seconds) {
    if (seconds == std::trunc(seconds)) return std::to_string(static_cast<long long>(seconds));
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    return std::string(text, written.ptr);
}

// digitFields must be filled before this runs, because its size becomes the character limit here.
void OtpCodeEntry::InitializeInputSystem() {
    if (engine::InputField* input = hiddenInputField.Get()) {
        input->SetCharacterLimit(static_cast<int>(digitFields.size()));
        input->SetContentType(engine::InputField::ContentType::IntegerNumber);
        input->SetCaretWidth(0);
        input->SetCustomCaretColor(true);
        input->SetCaretColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        // Set-up may run again on the same object; one change must update the boxes once.
        input->onValueChanged.RemoveListener(this, &OtpCodeEntry::UpdateDigitFields);
        input->onValueChanged.AddListener(this, &OtpCodeEntry::UpdateDigitFields);
    }
    // The focus step is not waited for: it finishes a frame later, while submit is disabled right
    // away.
    EntryHost().StartRoutine(SetInitialFocus());
    SetSubmitEnabled(false);
}

engine::Routine OtpCodeEntry::SetInitialFocus() {
    co_await engine::NextFrame{};
    if (engine::InputField* input = hiddenInputField.Get()) {
        input->Select();
        input->ActivateInputField();
    }
}

// With five boxes, "12a" is first rewritten to "12"; the second pass finds nothing to strip, shows
// 1 and 2, blanks the other three and leaves submit disabled because 2 is not 5.
void OtpCodeEntry::UpdateDigitFields(std::string input) {
    std::string digits;
    for (const char c : input)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() != input.size()) {
        // Writing the clean text raises the change again, which fills the boxes from it.
        if (engine::InputField* hidden = hiddenInputField.Get()) {
            hidden->SetText(std::move(digits));
            return;
        }
    }
    for (std::size_t i = 0; i < digitFields.size(); ++i) {
        if (engine::Text* box = digitFields[i].Get())
            box->SetText(i < digits.size() ? std::string(1, digits[i]) : std::string());
    }
    SetSubmitEnabled(digits.size() == digitFields.size());
}

void OtpCodeEntry::StartResendCooldown() {
    // Without this stop a second countdown would run beside the first, and both would take seconds
    // off the same currentTimer.
    EntryHost().StopRoutine(_countdown);
    currentTimer = resendCooldown;
    isTimerRunning = true;
    if (engine::Button* resend = resendButton.Get()) resend->SetInteractable(false);
    _countdown = EntryHost().StartRoutine(UpdateTimer());
}

// Takes the second off before showing it: from 45 the label reads "44" at once and "0" after 44
// waits. One more wait follows, so resend opens after the full 45 seconds and the label ends on
// "00".
engine::Routine OtpCodeEntry::UpdateTimer() {
    while (currentTimer > 0.0f) {
        currentTimer -= 1.0f;
        if (engine::Text* timer = timerText.Get()) timer->SetText(FormatCooldownSeconds(currentTimer));
        co_await engine::WaitForSeconds{1.0f};
    }
    isTimerRunning = false;
    if (engine::Button* resend = resendButton.Get()) resend->SetInteractable(true);
    if (engine::Text* timer = timerText.Get()) timer->SetText("00");
}

std::string OtpCodeEntry::TakeCode(bool emptyBoxes) {
    HideError();
    engine::InputField* input = hiddenInputField.Get();
    // Read before the input is emptied below. Emptying it raises the change event, and
    // UpdateDigitFields then blanks the boxes and disables submit.
    std::string code = input ? input->text() : std::string();
    if (emptyBoxes && input) input->SetText("");
    return code;
}

void OtpCodeEntry::ResetOTPFields() {
    if (engine::InputField* input = hiddenInputField.Get()) input->SetText("");
    // The boxes and submit are also reset directly, so the result does not depend on the hidden
    // input being bound or its listener attached.
    for (const auto& field : digitFields)
        if (engine::Text* box = field.Get()) box->SetText("");
    SetSubmitEnabled(false);
}

void OtpCodeEntry::ShowError(std::string message) {
    if (engine::Text* text = errorText.Get()) text->SetText(std::move(message));
    if (engine::GameObject* error = errorObject.Get()) error->SetActive(true);
}

void OtpCodeEntry::HideError() {
    if (engine::GameObject* error = errorObject.Get()) error->SetActive(false);
}

void OtpCodeEntry::ChangePhoneNumber() {
    // Stopped before the step changes, so neither the countdown nor a pending focus step goes on
    // working on a page the user has left.
    EntryHost().StopAllRoutines();
    ReturnToNumberStep();
}

void OtpCodeEntry::SetSubmitEnabled(bool enabled) {
    if (engine::Button* submit = submitButton.Get()) submit->SetInteractable(enabled);
}

// isTimerRunning, currentTimer and the countdown handle are running state and are not registered.
void OtpCodeEntry::Describe(engine::Fields<OtpCodeEntry>& f) {
    f.Field("digitFields", &OtpCodeEntry::digitFields);
    f.Field("hiddenInputField", &OtpCodeEntry::hiddenInputField);
    f.Field("submitButton", &OtpCodeEntry::submitButton);
    f.Field("resendButton", &OtpCodeEntry::resendButton);
    f.Field("changePhoneNumber", &OtpCodeEntry::changePhoneNumber);
    f.Field("timerText", &OtpCodeEntry::timerText);
    f.Field("resendCooldown", &OtpCodeEntry::resendCooldown);
    f.Field("errorObject", &OtpCodeEntry::errorObject);
    f.Field("errorText", &OtpCodeEntry::errorText);
    f.Operation("ChangePhoneNumber", &OtpCodeEntry::ChangePhoneNumber);
    f.Operation("UpdateDigitFields", &OtpCodeEntry::UpdateDigitFields);
}

}  // namespace lab
