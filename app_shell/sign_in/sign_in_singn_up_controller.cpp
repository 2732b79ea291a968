/*
 * Drives the sign-in from a typed number to the filled profile page. A tap on the send button
 * reads the number and starts SendNumber, which asks the service whether it is known, then either
 * shows an error and a popup or requests a code and switches pages. OtpIsValid later starts
 * ShowProfile, which depends on the phone number RequestOtp put in the data store. Both coroutines
 * hold only a weak reference to the controller and lock it again after a wait before touching its
 * members.
 */
#include "app_shell/sign_in/sign_in_singn_up_controller.h"

#include <exception>
#include <functional>
#include <utility>

#include "app_shell/sign_in/popup_redirect_to_web.h"
#include "app_shell/sign_in/show_user_profile_presenter.h"
#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "services/auth/login_exception.h"

namespace lab {

void signInSingnUpController::Awake() {
    // A missing service is not reported here. SendNumber and ShowProfile throw when they need one,
    // while RequestOtp skips the step concerned.
    _authService = ServiceLocator::FindService<IAuthenticateUserService>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
    BindClick(sendOtpButton, this, &signInSingnUpController::RequestToSendOtp);
}

void signInSingnUpController::RequestToSendOtp() {
    std::optional<std::string> number = ReadNumber();
    if (!number) return;
    SendNumber(std::move(*number)).Forget();
}

// The number is taken by value because the coroutine runs on after RequestToSendOtp has returned;
// a reference to the caller's string would dangle.
engine::Task<void> signInSingnUpController::SendNumber(std::string number) {
    auto self = engine::WeakSelf(this);
    // The local shared pointer keeps the service alive across the wait even if the controller is
    // destroyed meanwhile.
    std::shared_ptr<IAuthenticateUserService> auth = _authService;
    if (!auth) throw std::logic_error("the sign-in found no IAuthenticateUserService");
    bool registered = false;
    try {
        auto checking = auth->CheckPhoneNumber(number);
        registered = co_await checking;
    } catch (const NoAnswerError&) {
        // The request layer has shown its connection dialog; the page stays as it is.
        co_return;
    }
    // The controller may have gone during the wait, so from here its members are reached only
    // through the locked pointer.
    signInSingnUpController* me = self.Lock();
    if (!me) co_return;
    if (!registered) {
        me->ShowNumberError(kUnregisteredNumberText);
        if (auto popups = ServiceLocator::FindService<IPopupManager>())
            popups->OpenPopup<Popup_RedirectToWeb>(true)->Setup();
        co_return;
    }
    // The reply to the code request is not awaited, so the code page opens whether or not the
    // request succeeds.
    me->RequestOtp(number);
    if (engine::GameObject* page = me->enterNumberPage.Get()) page->SetActive(false);
    if (engine::GameObject* page = me->enterOtbPage.Get()) page->SetActive(true);
    if (engine::GameObject* header = me->firstHeader.Get()) header->SetActive(false);
    if (engine::GameObject* header = me->secondHeader.Get()) header->SetActive(true);
}

void signInSingnUpController::RequestOtp(std::string number) {
    // Stored before the string is moved into the request below; after that move its content can no
    // longer be relied on.
    if (_dataManager) _dataManager->SetValue<PhoneNumber>(number);
    if (!_authService) return;
    RunWithoutWaiting(_authService->RequestOtpCode(PhoneNumberDto{std::move(number)}), "the code request");
}

void signInSingnUpController::OtpIsValid() {
    ShowProfile().Forget();
}

engine::Task<void> signInSingnUpController::ShowProfile() {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<IAuthenticateUserService> auth = _authService;
    std::shared_ptr<IDataManager> store = _dataManager;
    if (!auth || !store) throw std::logic_error("the sign-in found no account client or data store");
    const std::string phoneNumber = store->GetValue<PhoneNumber>().Value.value_or("");

    std::shared_ptr<UserProfileData> profile;
    std::exception_ptr failure;
    try {
        auto fetching = auth->GetUserInfo(phoneNumber);
        profile = co_await fetching;
    } catch (...) {
        failure = std::current_exception();
    }
    // A thrown error and a null profile end the same way: a warning is logged and the current page
    // stays. Only the logged reason differs.
    if (failure || !profile) {
        // The tokens are stored already: a new code signs in again from the code page.
        engine::Log::Warning("the profile after sign-in could not be fetched: " +
                             (failure ? FailureText(failure) : std::string("no stored copy")));
        co_return;
    }

    signInSingnUpController* me = self.Lock();
    if (!me) co_return;
    if (ShowUserProfilePresenter* page = me->showUserProfilePresenter.Get()) page->Setup(*profile);

    // Captures the store and the profile by shared pointer and not the controller, so the queued
    // work stays valid if the controller is destroyed first.
    std::function<void()> storeProfile = [store, profile] {
        store->SetValue<CoinAmount>(profile->totalCoin);
        store->SetValue<SchoolId>(profile->SchoolId);
        store->SetValue<City>(profile->city);
    };
    auto storing = engine::Dispatcher::Main().Enqueue(std::move(storeProfile));
    // Waiting here means the coins, school and city are stored before the user-info page is shown.
    co_await storing;

    // Locked again because the second wait gave the controller another chance to disappear.
    me = self.Lock();
    if (!me) co_return;
    me->gameObject().SetActive(false);
    if (engine::GameObject* page = me->userInfoPage.Get()) page->SetActive(true);
}

// Only the pages change back. The stored phone number stays until the next RequestOtp overwrites
// it.
void signInSingnUpController::ResetPhoneNumber() {
    if (engine::GameObject* page = enterOtbPage.Get()) page->SetActive(false);
    if (engine::GameObject* page = enterNumberPage.Get()) page->SetActive(true);
}

void signInSingnUpController::Describe(engine::Fields<signInSingnUpController>& f) {
    f.Base<PhoneNumberEntry>();
    f.Field("enterNumberPage", &signInSingnUpController::enterNumberPage);
    f.Field("enterOtbPage", &signInSingnUpController::enterOtbPage);
    f.Field("userInfoPage", &signInSingnUpController::userInfoPage);
    f.Field("showUserProfilePresenter", &signInSingnUpController::showUserProfilePresenter);
    f.Field("firstHeader", &signInSingnUpController::firstHeader);
    f.Field("secondHeader", &signInSingnUpController::secondHeader);
    f.Operation("RequestToSendOtp", &signInSingnUpController::RequestToSendOtp);
    f.Operation("ResetPhoneNumber", &signInSingnUpController::ResetPhoneNumber);
}

}  // namespace lab
