/*
 * Releases a number from its device in two steps, each with its own page. RequestToSendOtp
 * announces the release, asks for a code and turns to the code page; RequestRemoveUUID confirms
 * with that code, runs the step given to Setup and closes. _releasedNumber links the two, so
 * confirmation and resend use the accepted number even if the field is edited later. A status that
 * neither step handles leads to a dialog that can repeat the step.
 */
#include "app_shell/sign_in/popup_remove_uuid.h"

#include <stdexcept>
#include <utility>

#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/log.h"
#include "engine/device/system_info.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "services/auth/login_exception.h"

namespace lab {

// The step is kept until RequestRemoveUUID gets its confirmation.
void Popup_RemoveUUID::Setup(std::string message, std::function<void()> nextStep) {
    if (engine::Text* label = messageText.Get()) label->SetText(std::move(message));
    _nextStep = std::move(nextStep);
}

void Popup_RemoveUUID::Awake() {
    // The popup starts on the number page; the code page appears only after a code has been
    // requested.
    ShowPage(false);
    _consumerAuth = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    _authService = ServiceLocator::FindService<AuthService>();
    _userAuthService = ServiceLocator::FindService<IAuthenticateUserService>();
    _popupManager = ServiceLocator::FindService<IPopupManager>();
    // Its focus step runs now, while the code page is hidden: the student taps the code field later.
    InitializeInputSystem();
    auto self = engine::Ref<Popup_RemoveUUID>(this);
    if (engine::Button* send = sendOtpButton.Get()) {
        send->onClick.AddListener([self] {
            if (Popup_RemoveUUID* me = self.Get()) me->RequestToSendOtp().Forget();
        });
    }
    if (engine::Button* submit = submitButton.Get()) {
        submit->onClick.AddListener([self] {
            if (Popup_RemoveUUID* me = self.Get()) me->RequestRemoveUUID().Forget();
        });
    }
    if (engine::Button* resend = resendButton.Get())
        resend->onClick.AddListener(this, &Popup_RemoveUUID::ResendOtp);
}

void Popup_RemoveUUID::ShowPage(bool codePage) {
    if (engine::GameObject* page = enterNumberPage.Get()) page->SetActive(!codePage);
    if (engine::GameObject* page = enterOtbPage.Get()) page->SetActive(codePage);
}

engine::Task<void> Popup_RemoveUUID::RequestToSendOtp() {
    auto self = engine::WeakSelf(this);
    // ReadNumber has already shown the format message when it yields nothing, so there is nothing
    // more to do here.
    const std::optional<std::string> number = ReadNumber();
    if (!number) co_return;

    RemoveUUID release;
    release.PhoneNumber = *number;
    release.DeviceUuid = engine::SystemInfo::deviceUniqueIdentifier();
    int status = 0;
    try {
        auto releasing = SendRemoveUUIDPhone(std::move(release));
        status = co_await releasing;
    } catch (const NoAnswerError&) {
        // Nothing on the page changes, so the student can tap send again with the number still in
        // the field.
        co_return;
    }
    Popup_RemoveUUID* me = self.Lock();
    if (!me) co_return;

    // The success codes differ between the steps: 201 or 204 here, 200 or 201 for the
    // confirmation.
    if (status == 201 || status == 204) {
        PhoneNumberDto code{*number};
        try {
            auto requesting = me->SendRequestOtpCode(std::move(code));
            co_await requesting;
        } catch (const NoAnswerError&) {
            co_return;
        }
        // Locked again because the popup may have closed during the second request; the pointer
        // from before that wait must not be reused.
        me = self.Lock();
        if (!me) co_return;
        // Set only once both requests have gone through, which is also what lets ResendOtp act.
        me->_releasedNumber = *number;
        me->ShowPage(true);
        me->StartResendCooldown();
        me->HideError();
        co_return;
    }
    if (status == 404) {
        me->ShowNumberError(kUnknownNumberText);
        co_return;
    }
    me->OpenRetryDialog(&Popup_RemoveUUID::RequestToSendOtp);
}

engine::Task<void> Popup_RemoveUUID::RequestRemoveUUID() {
    auto self = engine::WeakSelf(this);
    // The digits stay in the boxes, so when the retry dialog runs this step again, TakeCode reads
    // the same code.
    const std::string code = TakeCode(false);
    RemoveUUIDWithOTP confirm;
    // The number the release was accepted for, not what the field may hold since.
    confirm.PhoneNumber = _releasedNumber.value_or(ConvertPersianToEnglish(TypedNumber()));
    confirm.DeviceUuid = engine::SystemInfo::deviceUniqueIdentifier();
    confirm.OTP = code;
    int status = 0;
    try {
        auto confirming = SendRemoveUUIDOTP(std::move(confirm));
        status = co_await confirming;
    } catch (const NoAnswerError&) {
        co_return;
    }
    Popup_RemoveUUID* me = self.Lock();
    if (!me) co_return;

    if (status == 200 || status == 201) {
        // Run before closing, because the step is a member and closing destroys the popup.
        me->_nextStep();
        me->ClosePopup();
        co_return;
    }
    // A wrong code keeps the popup on the code page, with the error shown and the boxes emptied
    // for another try.
    if (status == 401) {
        me->ShowError(kWrongCodeText);
        me->ResetOTPFields();
        co_return;
    }
    me->OpenRetryDialog(&Popup_RemoveUUID::RequestRemoveUUID);
}

// Asks only for a new code; the release itself is not announced again. Digits already typed stay
// in the boxes.
void Popup_RemoveUUID::ResendOtp() {
    if (!_releasedNumber) return;
    RunWithoutWaiting(SendRequestOtpCode(PhoneNumberDto{*_releasedNumber}),
                      "the code request of the release");
    StartResendCooldown();
}

// Takes the step as a member pointer so that both requests share one dialog. The popup is looked
// up again when the dialog calls back, and nothing runs if it has gone.
void Popup_RemoveUUID::OpenRetryDialog(engine::Task<void> (Popup_RemoveUUID::*step)()) {
    if (!_popupManager) return;
    auto self = engine::Ref<Popup_RemoveUUID>(this);
    _popupManager->OpenPopup<Popup_NoInternet>(true)->Setup(
        [self, step] {
            if (Popup_RemoveUUID* me = self.Get()) (me->*step)().Forget();
        },
        false);
}

// The consumer client wins when both are registered. This is a plain function that hands on the
// client's task, so a missing client throws at the call itself, not at the wait.
engine::Task<int> Popup_RemoveUUID::SendRemoveUUIDPhone(RemoveUUID body) {
    if (_consumerAuth) return _consumerAuth->RemoveUUIDPhone(std::move(body));
    if (_authService) return _authService->RemoveUUIDPhone(std::move(body));
    throw std::logic_error("the device release found no sign-in client");
}

engine::Task<int> Popup_RemoveUUID::SendRemoveUUIDOTP(RemoveUUIDWithOTP body) {
    if (_consumerAuth) return _consumerAuth->RemoveUUIDOTP(std::move(body));
    if (_authService) return _authService->RemoveUUIDOTP(std::move(body));
    throw std::logic_error("the device release found no sign-in client");
}

// Falls back to _userAuthService, not to the _authService that the two release calls use.
engine::Task<> Popup_RemoveUUID::SendRequestOtpCode(PhoneNumberDto body) {
    if (_consumerAuth) return _consumerAuth->RequestOtpCode(std::move(body));
    if (_userAuthService) return _userAuthService->RequestOtpCode(std::move(body));
    throw std::logic_error("the device release found no client to ask a code of");
}

// The number and code fields come from the two entry bases; only the pages, the message and the
// resend operation are added here.
void Popup_RemoveUUID::Describe(engine::Fields<Popup_RemoveUUID>& f) {
    f.Base<BasePopup>();
    f.Field("enterNumberPage", &Popup_RemoveUUID::enterNumberPage);
    f.Field("enterOtbPage", &Popup_RemoveUUID::enterOtbPage);
    f.Field("messageText", &Popup_RemoveUUID::messageText);
    f.Base<PhoneNumberEntry>();
    f.Base<OtpCodeEntry>();
    f.Operation("ResendOtp", &Popup_RemoveUUID::ResendOtp);
}

}  // namespace lab
