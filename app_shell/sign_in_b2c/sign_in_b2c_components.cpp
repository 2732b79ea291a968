/*
 * Links the pages of the consumer sign-in by events: the scene controller listens to the steps,
 * keeps the number, switches pages, asks for a code and hands the code step its request body.
 * SetUp has to run before a code is submitted, because it finds the service, stores the body and
 * binds the button. Requests run as coroutines that keep a weak reference to their component, so
 * an answer that comes after the component is gone is dropped. Login and registration meet in
 * SignedIn, which stores the session and loads the next scene.
 */
#include "app_shell/sign_in_b2c/sign_in_b2c_components.h"

#include <optional>
#include <utility>

#include "app_shell/sign_in/popup_remove_uuid.h"
#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/device/attribution_client.h"
#include "engine/device/system_info.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "services/auth/login_exception.h"

namespace lab {

// ---- number step ----

void PhoneNumberController::Awake() {
    // A missing service isn't reported here but at the first tap with a readable number, when
    // RequestToSendOtp throws.
    auth = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    if (engine::Button* send = sendOtpButton.Get()) {
        // Captures a Ref and not `this`, so a call after the component has been destroyed finds
        // null and does nothing.
        send->onClick.AddListener([self = engine::Ref<PhoneNumberController>(this)] {
            if (PhoneNumberController* me = self.Get()) me->RequestToSendOtp().Forget();
        });
    }
}

// Ends without an event when ReadNumber gives no number or the server doesn't answer; the user
// stays on the page and can tap again. Other errors leave the task.
engine::Task<void> PhoneNumberController::RequestToSendOtp() {
    auto self = engine::WeakSelf(this);
    const std::optional<std::string> number = ReadNumber();
    if (!number) co_return;
    // A copy in the coroutine's own frame, so the call doesn't depend on the component's member
    // while it waits.
    ServiceHandle<b2c::IAuthenticateUserService> client = auth;
    if (!client) throw std::logic_error("the number step found no consumer IAuthenticateUserService");
    bool registered = false;
    try {
        auto checking = client->CheckPhoneNumber(*number);
        registered = co_await checking;
    } catch (const NoAnswerError&) {
        // The request layer has shown its connection dialog; the page stays.
        co_return;
    }
    // The component may have been destroyed during the wait, so it is locked again before its
    // event is raised.
    if (PhoneNumberController* me = self.Lock()) me->OnRegisteredNumber.Invoke(registered, *number);
}

void PhoneNumberController::Describe(engine::Fields<PhoneNumberController>& f) {
    f.Base<PhoneNumberEntry>();
}

// ---- code step ----

void CreateUserController::Awake() {
    InitializeInputSystem();
    if (engine::Button* resend = resendButton.Get()) {
        // Removing first leaves one binding however often this runs; a second one would ask for
        // two codes per tap.
        resend->onClick.RemoveListener(this, &CreateUserController::ResendOtp);
        resend->onClick.AddListener(this, &CreateUserController::ResendOtp);
    }
}

void CreateUserController::OnEnable() {
    StartResendCooldown();
    HideError();
}

// May run again when the user goes back and enters another number, possibly for the other way in.
// All old submit listeners are dropped first, or one tap could both log in and create an account.
void CreateUserController::SetUp(bool IsRegisterd, b2c::CreateUserDto createUserDto) {
    _auth = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    // Stored before the button is looked at, so ResendOtp has its number even on a page without a
    // submit button.
    _dto = std::move(createUserDto);
    engine::Button* submit = submitButton.Get();
    if (!submit) return;
    submit->onClick.RemoveAllListeners();
    if (IsRegisterd)
        submit->onClick.AddListener(this, &CreateUserController::ValidateOTP);
    else
        submit->onClick.AddListener(this, &CreateUserController::CreateUser);
}

void CreateUserController::ValidateOTP() {
    std::string code = TakeCode(true);
    // Copied before the move in the next line empties `code`.
    _dto.otp = code;
    Login(std::move(code)).Forget();
}

// Here the code travels inside the body, while a login sends only number and code. Register gets a
// copy, so `_dto` keeps the entries for a resend or another try after a refusal.
void CreateUserController::CreateUser() {
    _dto.otp = TakeCode(true);
    Register(_dto).Forget();
}

engine::Task<void> CreateUserController::Login(std::string code) {
    auto self = engine::WeakSelf(this);
    ServiceHandle<b2c::IAuthenticateUserService> auth = _auth;
    if (!auth) throw std::logic_error("the code step found no consumer IAuthenticateUserService");
    std::shared_ptr<LoginResponse> reply;
    // The refusal is carried out of the catch block so that both outcomes pass the same check
    // below that the component still exists.
    std::optional<LoginException> refusal;
    try {
        auto login = auth->Login(_dto.phoneNumber.value_or(""), std::move(code));
        reply = co_await login;
    } catch (const LoginException& e) {
        refusal = e;
    } catch (const NoAnswerError&) {
        // Without an answer nothing is stored and the code page stays as it is.
        co_return;
    }
    CreateUserController* me = self.Lock();
    if (!me) co_return;
    if (refusal) {
        me->ShowRefusal(refusal->what(), refusal->ErrorCode());
        co_return;
    }
    me->SignedIn(reply->User.Id, reply->AccessToken, reply->RefreshToken);
}

// Works like Login, but owns its body: the parameter lives in the coroutine's frame and is moved
// into the request.
engine::Task<void> CreateUserController::Register(b2c::CreateUserDto body) {
    auto self = engine::WeakSelf(this);
    ServiceHandle<b2c::IAuthenticateUserService> auth = _auth;
    if (!auth) throw std::logic_error("the code step found no consumer IAuthenticateUserService");
    std::shared_ptr<b2c::RegisterResponse> reply;
    std::optional<LoginException> refusal;
    try {
        auto creating = auth->CreateUser(std::move(body));
        reply = co_await creating;
    } catch (const LoginException& e) {
        refusal = e;
    } catch (const NoAnswerError&) {
        co_return;
    }
    CreateUserController* me = self.Lock();
    if (!me) co_return;
    if (refusal) {
        me->ShowRefusal(refusal->what(), refusal->ErrorCode());
        co_return;
    }
    // The reply may come without a user; the id is then stored as empty text.
    const std::string userId = reply->User ? reply->User->Id : std::string();
    me->SignedIn(userId, reply->Tokens->AccessToken, reply->Tokens->RefreshToken);
}

// The scene change comes last, so tokens and user id have been handed to the store before the next
// scene loads.
void CreateUserController::SignedIn(const std::string& userId, const std::string& accessToken,
                                    const std::string& refreshToken) {
    engine::AttributionClient::Get().SetCustomerUserId(userId);
    if (auto store = ServiceLocator::FindService<IDataManager>()) {
        store->SetValue<RefreshToken>(refreshToken);
        store->SetValue<AccessToken>(accessToken);
        store->SetValue<UserId>(userId);
    }
    engine::SceneManager::LoadScene(kPreloadScene);
}

void CreateUserController::ShowRefusal(const std::string& message, int status) {
    // A 409 goes to a dialog of its own, whose callback leads back to the number step; other
    // refusals appear as text on the code page. The callback holds a Ref because the dialog may
    // outlive this component.
    if (status == 409) {
        if (auto popups = ServiceLocator::FindService<IPopupManager>()) {
            popups->OpenPopup<Popup_RemoveUUID>(true)->Setup(
                message, [self = engine::Ref<CreateUserController>(this)] {
                    if (CreateUserController* me = self.Get()) me->ChangePhoneNumber();
                });
        }
        return;
    }
    ShowError(message);
}

void CreateUserController::ResendOtp() {
    ServiceHandle<b2c::IAuthenticateUserService> auth = _auth;
    if (auth)
        RunWithoutWaiting(auth->RequestOtpCode(PhoneNumberDto{_dto.phoneNumber.value_or("")}),
                          "the code request");
    // Starts at once, whatever becomes of the request, which nobody waits for.
    StartResendCooldown();
}

// Only raises the event; the scene controller answers it by showing the number page.
void CreateUserController::ReturnToNumberStep() {
    OnResetPhoneNumber.Invoke();
}

void CreateUserController::Describe(engine::Fields<CreateUserController>& f) {
    f.Base<OtpCodeEntry>();
    f.Field("pageController", &CreateUserController::pageController);
    f.Operation("ValidateOTP", &CreateUserController::ValidateOTP);
    f.Operation("CreateUser", &CreateUserController::CreateUser);
    f.Operation("ResendOtp", &CreateUserController::ResendOtp);
}

// ---- scene ----

void SignInSignUpB2CController::Start() {
    // Comes first so that the scene opens on the number step, whatever pages were left active in
    // it.
    ShowPage(Page::Number);
    _authenticateUserService = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    if (PhoneNumberController* step = phoneNumberController.Get())
        step->OnRegisteredNumber.AddListener(this, &SignInSignUpB2CController::OnRegisteredNumber);
    if (UpdateUserProfileB2CPresenter* form = updateUserProfileB2CPresenter.Get()) {
        form->OnCreateUser.AddListener(this, &SignInSignUpB2CController::OnCreateUser);
        form->ResetModel.AddListener(this, &SignInSignUpB2CController::OnResetPage);
    }
    if (CreateUserController* code = createUserController.Get())
        code->OnResetPhoneNumber.AddListener(this, &SignInSignUpB2CController::OnResetPage);
}

// Takes off each listener that Start added. The references are tested again because the steps may
// be destroyed before this controller.
void SignInSignUpB2CController::OnDestroy() {
    if (PhoneNumberController* step = phoneNumberController.Get())
        step->OnRegisteredNumber.RemoveListener(this, &SignInSignUpB2CController::OnRegisteredNumber);
    if (UpdateUserProfileB2CPresenter* form = updateUserProfileB2CPresenter.Get()) {
        form->OnCreateUser.RemoveListener(this, &SignInSignUpB2CController::OnCreateUser);
        form->ResetModel.RemoveListener(this, &SignInSignUpB2CController::OnResetPage);
    }
    if (CreateUserController* code = createUserController.Get())
        code->OnResetPhoneNumber.RemoveListener(this, &SignInSignUpB2CController::OnResetPage);
}

// Sets all five objects on each call, so exactly one page is shown whatever was shown before.
// Registration matches neither header, so both are hidden with it. References that aren't set are
// skipped.
void SignInSignUpB2CController::ShowPage(Page page) {
    auto show = [](const engine::Ref<engine::GameObject>& object, bool shown) {
        if (engine::GameObject* o = object.Get()) o->SetActive(shown);
    };
    show(enterNumberPage, page == Page::Number);
    show(enterOtbPage, page == Page::Code);
    show(registerPage, page == Page::Registration);
    show(HeaderNumberPage, page == Page::Number);
    show(HeaderOtpPage, page == Page::Code);
}

// A known number goes straight to the code page with a body that holds just the number. For a new
// one no code is requested yet; that waits until the form is complete and OnCreateUser runs.
void SignInSignUpB2CController::OnRegisteredNumber(bool exist, std::string phoneNumber) {
    number = std::move(phoneNumber);
    if (engine::GameObject* page = enterNumberPage.Get()) page->SetActive(false);
    if (exist) {
        // Shown before SetUp is called, so the code step has been activated, with its boxes
        // prepared and its error hidden, by the time submit is bound.
        ShowPage(Page::Code);
        b2c::CreateUserDto body;
        body.phoneNumber = number;
        RequestCode(number);
        if (CreateUserController* code = createUserController.Get()) code->SetUp(true, std::move(body));
        return;
    }
    ShowPage(Page::Registration);
    if (UpdateUserProfileB2CPresenter* form = updateUserProfileB2CPresenter.Get()) form->Setup();
}

void SignInSignUpB2CController::OnCreateUser(b2c::CreateUserDto data) {
    // The form leaves the number and the device id null; they are added here, before the body is
    // passed on. RequestCode below dereferences the number and relies on this line.
    data.phoneNumber = number;
    data.deviceUuid = engine::SystemInfo::deviceUniqueIdentifier();
    ShowPage(Page::Code);
    _createUserDto = data;
    RequestCode(*data.phoneNumber);
    if (CreateUserController* code = createUserController.Get()) code->SetUp(false, std::move(data));
}

// Serves both the form's back button and the code step. `number` keeps its old value until the
// number step reports a new one.
void SignInSignUpB2CController::OnResetPage() {
    ShowPage(Page::Number);
}

// Does nothing when the service wasn't found at Start.
void SignInSignUpB2CController::RequestCode(const std::string& phoneNumber) {
    // Not awaited: the code page shows at once.
    if (ServiceHandle<b2c::IAuthenticateUserService> auth = _authenticateUserService)
        RunWithoutWaiting(auth->RequestOtpCode(PhoneNumberDto{phoneNumber}), "the code request");
}

void SignInSignUpB2CController::Describe(engine::Fields<SignInSignUpB2CController>& f) {
    f.Field("enterNumberPage", &SignInSignUpB2CController::enterNumberPage);
    f.Field("enterOtbPage", &SignInSignUpB2CController::enterOtbPage);
    f.Field("registerPage", &SignInSignUpB2CController::registerPage);
    f.Field("HeaderNumberPage", &SignInSignUpB2CController::HeaderNumberPage);
    f.Field("HeaderOtpPage", &SignInSignUpB2CController::HeaderOtpPage);
    f.Field("phoneNumberController", &SignInSignUpB2CController::phoneNumberController);
    f.Field("updateUserProfileB2CPresenter", &SignInSignUpB2CController::updateUserProfileB2CPresenter);
    f.Field("createUserController", &SignInSignUpB2CController::createUserController);
    f.Operation("OnResetPage", &SignInSignUpB2CController::OnResetPage);
}

}  // namespace lab
