// The consumer sign-in scene "SignIn-SignUpB2C": the number step asks whether the number is
// registered; a registered number gets a code and logs in with it, a new one fills the
// registration form first, then gets a code and creates the account with it. Either way the tokens
// and the user id are stored and the preload scene follows. The scene does not mark the student
// registered: the next start does, once its renewal succeeds.
#pragma once

#include <string>

#include "app_shell/sign_in/otp_code_entry.h"
#include "app_shell/sign_in/phone_number_entry.h"
#include "app_shell/sign_in_b2c/update_user_profile_b2c_presenter.h"
#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/core/task.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"

namespace lab {

class SignInSignUpB2CController;

// The number step.
class PhoneNumberController : public engine::Component, public PhoneNumberEntry {
  public:
    // (registered, the converted number).
    engine::SceneEvent<bool, std::string> OnRegisteredNumber;

    // Binds the send button as the component is made, so a tap in the frame the page first shows
    // is not lost.
    void Awake() override;
    engine::Task<void> RequestToSendOtp();

    static void Describe(engine::Fields<PhoneNumberController>& f);

  private:
    ServiceHandle<b2c::IAuthenticateUserService> auth;
};

// The code step of both ways: a login for a registered number, the account's creation for a new
// one.
class CreateUserController : public engine::Component, public OtpCodeEntry {
  public:
    static constexpr const char* kPreloadScene = "SplashScreenB2C";

    engine::Ref<SignInSignUpB2CController> pageController;
    engine::SceneEvent<> OnResetPhoneNumber;

    // Prepares the boxes as the component is made (the code page's first showing), so typing in
    // that frame already fills them.
    void Awake() override;
    // Each time the code page shows: the cooldown starts over and the error hides.
    void OnEnable() override;

    // Binds submit to the login (registered) or to the account's creation, for `createUserDto`.
    void SetUp(bool IsRegisterd, b2c::CreateUserDto createUserDto);
    void ValidateOTP();
    void CreateUser();
    void ResendOtp();

    static void Describe(engine::Fields<CreateUserController>& f);

  protected:
    engine::Component& EntryHost() override { return *this; }
    void ReturnToNumberStep() override;

  private:
    engine::Task<void> Login(std::string code);
    engine::Task<void> Register(b2c::CreateUserDto body);
    void SignedIn(const std::string& userId, const std::string& accessToken, const std::string& refreshToken);
    void ShowRefusal(const std::string& message, int status);

    ServiceHandle<b2c::IAuthenticateUserService> _auth;
    b2c::CreateUserDto _dto;
};

class SignInSignUpB2CController : public engine::Component {
  public:
    enum class Page { Number, Code, Registration };

    engine::Ref<engine::GameObject> enterNumberPage;
    engine::Ref<engine::GameObject> enterOtbPage;
    engine::Ref<engine::GameObject> registerPage;
    engine::Ref<engine::GameObject> HeaderNumberPage;
    engine::Ref<engine::GameObject> HeaderOtpPage;
    engine::Ref<PhoneNumberController> phoneNumberController;
    engine::Ref<UpdateUserProfileB2CPresenter> updateUserProfileB2CPresenter;
    engine::Ref<CreateUserController> createUserController;

    void Start() override;
    void OnDestroy() override;

    void OnRegisteredNumber(bool exist, std::string number);
    void OnCreateUser(b2c::CreateUserDto data);
    void OnResetPage();
    // Applies one row of the page table.
    void ShowPage(Page page);

    // The converted number of the current attempt.
    std::string number;

    static void Describe(engine::Fields<SignInSignUpB2CController>& f);

  private:
    void RequestCode(const std::string& phoneNumber);

    ServiceHandle<b2c::IAuthenticateUserService> _authenticateUserService;
    b2c::CreateUserDto _createUserDto;
};

}  // namespace lab
