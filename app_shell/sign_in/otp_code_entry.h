// The one-time-code entry every sign-in surface shares: a row of digit boxes fed by one hidden text
// input, a submit button enabled only while every box holds a digit, and the resend cooldown.
//
// Rules it keeps:
// - The boxes are display only: typing, backspace and paste act on the hidden input, whose
//   character limit is the number of boxes; the boxes follow its text. Only ASCII digits stay: any
//   other character, Persian digits included, is stripped and the clean text written back.
// - One countdown at a time: starting the cooldown again restarts it. The countdown and the focus
//   step are routines of the host component, so hiding the host's object stops them.
// - The code is never logged.
//
// A surface derives from OtpCodeEntry beside its own base, says which component hosts the
// routines (EntryHost), binds its submit and resend actions, and calls InitializeInputSystem when
// it starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/serial/json_model.h"

namespace engine {
class Button;
class Component;
class GameObject;
class InputField;
class Text;
}  // namespace engine

namespace lab {

// How the countdown shows seconds left: a plain number without leading zeros ("44", "0", "2.5").
std::string FormatCooldownSeconds(float seconds);

class OtpCodeEntry {
  public:
    static constexpr float kDefaultResendCooldown = 45.0f;

    // One label per box; their number is the code length.
    std::vector<engine::Ref<engine::Text>> digitFields;
    engine::Ref<engine::InputField> hiddenInputField;
    engine::Ref<engine::Button> submitButton;
    engine::Ref<engine::Button> resendButton;
    // The scene binds it to ChangePhoneNumber; surfaces without a number step have none.
    engine::Ref<engine::Button> changePhoneNumber;
    engine::Ref<engine::Text> timerText;
    float resendCooldown = kDefaultResendCooldown;
    engine::Ref<engine::GameObject> errorObject;
    engine::Ref<engine::Text> errorText;

    bool isTimerRunning = false;
    float currentTimer = 0.0f;

    virtual ~OtpCodeEntry() = default;

    // The hidden input takes as many digits as there are boxes, integers only, with an invisible
    // caret; the boxes follow it; it gets the focus a frame later; submit starts disabled.
    void InitializeInputSystem();
    // Bound to the hidden input's value-changed event.
    void UpdateDigitFields(std::string input);
    // Waits a frame, then focuses the hidden input, which opens the on-screen keyboard.
    engine::Routine SetInitialFocus();

    void StartResendCooldown();
    engine::Routine UpdateTimer();

    // The common start of a submission: hides the error and returns the typed code; with
    // `emptyBoxes` the boxes empty at once, so submit stays disabled until a full code is typed again.
    std::string TakeCode(bool emptyBoxes);
    // Empties the hidden input and every box and disables submit.
    void ResetOTPFields();
    void ShowError(std::string message);
    void HideError();

    // Stops every routine of the host (focus and countdown) and returns to the number step.
    void ChangePhoneNumber();

    static void Describe(engine::Fields<OtpCodeEntry>& f);

  protected:
    // The component whose routines the focus step and the countdown are.
    virtual engine::Component& EntryHost() = 0;
    // What ChangePhoneNumber leads to once the routines are stopped.
    virtual void ReturnToNumberStep() {}

  private:
    void SetSubmitEnabled(bool enabled);

    engine::RoutineHandle _countdown;
};

}  // namespace lab
