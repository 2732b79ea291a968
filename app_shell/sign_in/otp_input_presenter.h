// The code page of the school sign-in: the shared code entry, the login with the typed code and
// what a refusal shows.
#pragma once

#include <memory>
#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/sign_in/otp_code_entry.h"
#include "engine/core/task.h"
#include "engine/serial/type_registry.h"
#include "services/auth/auth_service.h"
#include "services/user_authentication/i_authenticate_user_service.h"

namespace lab {

class signInSingnUpController;

// The server's refusal of a role that may not use the app, and what the student reads instead.
inline constexpr const char* kRestrictedRoleMessage = "Restricted roles cannot access corva app";
inline constexpr const char* kRestrictedRoleText = "شما امکان ورود به نرمافزار را ندارید";

class OtpInputPresenter : public BasePresenter, public OtpCodeEntry {
  public:
    engine::Ref<signInSingnUpController> pageController;

    // Bound when first shown, so a tap in the frame that shows the page is taken.
    void Awake() override;
    // Showing the code page starts the cooldown and hides the last error.
    void OnEnable() override;

    void ValidateOTP();
    void LoginToServer(const LoginResponse& response);
    void ResendOTP();
    engine::Task<void> ResendOTPRequest();

    static void Describe(engine::Fields<OtpInputPresenter>& f);

  protected:
    engine::Component& EntryHost() override { return *this; }
    void ReturnToNumberStep() override;

  private:
    engine::Task<void> Login(std::string code);
    void ShowRefusal(const std::string& message, int status);

    std::shared_ptr<IAuthenticateUserService> _userAuthService;
    std::shared_ptr<AuthService> _authService;
};

}  // namespace lab
