/*
 * Sends the typed code to the login service and acts on the answer. A tap on submit goes through
 * ValidateOTP to Login, which ends in LoginToServer on success or ShowRefusal on a refusal. The
 * phone number is not passed in: both the login and the resend read it from the data store, so an
 * earlier step must have put it there. The page controller is told the outcome and decides what
 * comes next.
 */
#include "app_shell/sign_in/otp_input_presenter.h"

#include <utility>

#include "app_shell/sign_in/popup_remove_uuid.h"
#include "app_shell/sign_in/sign_in_singn_up_controller.h"
#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/device/attribution_client.h"
#include "engine/ui/button.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "services/auth/login_exception.h"

namespace lab {

void OtpInputPresenter::Awake() {
    _userAuthService = ServiceLocator::FindService<IAuthenticateUserService>();
    _authService = ServiceLocator::FindService<AuthService>();
    InitializeInputSystem();
    BindClick(submitButton, this, &OtpInputPresenter::ValidateOTP);
    BindClick(resendButton, this, &OtpInputPresenter::ResendOTP);
}

// Runs each time the page is shown, so coming back to it starts a full cooldown again.
void OtpInputPresenter::OnEnable() {
    StartResendCooldown();
    HideError();
}

void OtpInputPresenter::ValidateOTP() {
    // Emptying the boxes here disables submit, so a second tap cannot send the same code while the
    // login is under way.
    Login(TakeCode(true)).Forget();
}

// The page may be gone by the time the reply comes, so the service and the store are held in
// locals, and members are reached only through the weak handle once it locks.
engine::Task<void> OtpInputPresenter::Login(std::string code) {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<AuthService> auth = _authService;
    auto store = ServiceLocator::FindService<IDataManager>();
    if (!auth || !store) throw std::logic_error("the code page found no AuthService or data store");
    const std::string phoneNumber = store->GetValue<PhoneNumber>().Value.value_or("");

    std::shared_ptr<LoginResponse> reply;
    std::optional<LoginException> refusal;
    try {
        auto login = auth->Login(phoneNumber, std::move(code));
        reply = co_await login;
    } catch (const LoginException& e) {
        // Copied out of the handler, so a refusal and a success share the one check below that the
        // page still exists.
        refusal = e;
    } catch (const NoAnswerError&) {
        // The request layer has shown its connection dialog; the page stays as it is.
        co_return;
    }
    OtpInputPresenter* me = self.Lock();
    if (!me) co_return;
    if (refusal) {
        me->ShowRefusal(refusal->what(), refusal->ErrorCode());
        co_return;
    }
    store->SetValue<Gender>(reply->User.Gender);
    engine::AttributionClient::Get().SetCustomerUserId(reply->User.Id);
    me->LoginToServer(*reply);
}

void OtpInputPresenter::ShowRefusal(const std::string& message, int status) {
    // A 409 leads to the device release popup instead of an error text. When the release is
    // confirmed, its next step brings this page back to the number step; the weak handle covers a
    // page that has gone by then.
    if (status == 409) {
        if (auto popups = ServiceLocator::FindService<IPopupManager>()) {
            popups->OpenPopup<Popup_RemoveUUID>(true)->Setup(message, [self = engine::WeakSelf(this)] {
                if (OtpInputPresenter* me = self.Lock()) me->ChangePhoneNumber();
            });
        }
        return;
    }
    // Only an exact match of the server's text is replaced; any other message is shown as it came.
    ShowError(message == kRestrictedRoleMessage ? std::string(kRestrictedRoleText) : message);
    ResetOTPFields();
}

// Sends no request itself. The tokens and the user id are stored before the controller is told, so
// whatever OtpIsValid starts can already read them.
void OtpInputPresenter::LoginToServer(const LoginResponse& response) {
    auto store = ServiceLocator::FindService<IDataManager>();
    if (store) {
        store->SetValue<RefreshToken>(response.RefreshToken);
        store->SetValue<AccessToken>(response.AccessToken);
        store->SetValue<UserId>(response.User.Id);
    }
    if (signInSingnUpController* controller = pageController.Get()) controller->OtpIsValid();
}

void OtpInputPresenter::ResendOTP() {
    // The boxes are emptied and the cooldown restarts at once, without waiting for the outcome of
    // the request.
    RunWithoutWaiting(ResendOTPRequest(), "the code request");
    ResetOTPFields();
    StartResendCooldown();
}

engine::Task<void> OtpInputPresenter::ResendOTPRequest() {
    std::shared_ptr<IAuthenticateUserService> auth = _userAuthService;
    auto store = ServiceLocator::FindService<IDataManager>();
    // Ends quietly when a service is missing, where Login throws.
    if (!auth || !store) co_return;
    PhoneNumberDto dto{store->GetValue<PhoneNumber>().Value.value_or("")};
    auto requesting = auth->RequestOtpCode(std::move(dto));
    co_await requesting;
}

// Called by ChangePhoneNumber after the routines of this page have been stopped.
void OtpInputPresenter::ReturnToNumberStep() {
    if (signInSingnUpController* controller = pageController.Get()) controller->ResetPhoneNumber();
}

void OtpInputPresenter::Describe(engine::Fields<OtpInputPresenter>& f) {
    f.Base<BasePresenter>();
    f.Base<OtpCodeEntry>();
    f.Field("pageController", &OtpInputPresenter::pageController);
    f.Operation("ValidateOTP", &OtpInputPresenter::ValidateOTP);
    f.Operation("ResendOTP", &OtpInputPresenter::ResendOTP);
}

}  // namespace lab
