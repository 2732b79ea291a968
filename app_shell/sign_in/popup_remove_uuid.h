// The device release: the popup both sign-in scenes open when the server refuses a login or a
// sign-up because the account is bound to another device. It shows the server's message, asks for
// the number, asks the server to move the account here, confirms the move with a one-time code
// and then hands back to the opener, which returns to its number page.
//
// Rules it keeps:
// - The clients are those of the running variant: the consumer account client where it is
//   installed, else the school AuthService with the school account client for the code.
// - The code step sends the number the number step accepted, whatever the field holds by then.
// - The code request after an accepted release is awaited before the code page shows.
// - The boxes keep the code after a submission until the server calls it wrong (401).
// - Any status the tables do not name opens the connection dialog, whose retry repeats the step;
//   no answer at all ends the step (the request layer has shown its dialog already).
// - The back key closes the popup without the next step.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app_shell/sign_in/otp_code_entry.h"
#include "app_shell/sign_in/phone_number_entry.h"
#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "infrastructure/popups/base_popup.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "services/auth/auth_service.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/user_authentication/i_authenticate_user_service.h"

namespace engine {
class Text;
}

namespace lab {

class Popup_RemoveUUID : public BasePopup, public PhoneNumberEntry, public OtpCodeEntry {
  public:
    static constexpr const char* kUnknownNumberText = "شماره تلفن در  اشتباه است ";
    static constexpr const char* kWrongCodeText = " رمز یکبار مصرف اشتباه می باشد";

    engine::Ref<engine::GameObject> enterNumberPage;
    engine::Ref<engine::GameObject> enterOtbPage;
    engine::Ref<engine::Text> messageText;

    // Called by the opener right after opening: the refusal's message, and what runs once the
    // account was released to this device.
    void Setup(std::string message, std::function<void()> nextStep);

    // As the popup is built, before the opener's Setup: both pages and both buttons are ready for
    // the first tap.
    void Awake() override;

    engine::Task<void> RequestToSendOtp();
    engine::Task<void> RequestRemoveUUID();
    // Asks a new code for the number being released and restarts the cooldown; the boxes stay.
    void ResendOtp();

    // The number the release was accepted for; empty before.
    const std::optional<std::string>& releasedNumber() const { return _releasedNumber; }

    static void Describe(engine::Fields<Popup_RemoveUUID>& f);

  protected:
    engine::Component& EntryHost() override { return *this; }

  private:
    void ShowPage(bool codePage);
    engine::Task<int> SendRemoveUUIDPhone(RemoveUUID body);
    engine::Task<int> SendRemoveUUIDOTP(RemoveUUIDWithOTP body);
    engine::Task<> SendRequestOtpCode(PhoneNumberDto body);
    void OpenRetryDialog(engine::Task<void> (Popup_RemoveUUID::*step)());

    ServiceHandle<b2c::IAuthenticateUserService> _consumerAuth;
    ServiceHandle<AuthService> _authService;
    ServiceHandle<IAuthenticateUserService> _userAuthService;
    ServiceHandle<IPopupManager> _popupManager;
    engine::Callback<> _nextStep;
    std::optional<std::string> _releasedNumber;
};

}  // namespace lab
