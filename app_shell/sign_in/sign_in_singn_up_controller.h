// The school sign-in pages: the number page, the code page (OtpInputPresenter) and the hand-over to
// the profile confirmation. Only numbers the server knows sign in; an unknown number is told so and
// offered the product's web site.
#pragma once

#include <memory>
#include <string>

#include "app_shell/sign_in/phone_number_entry.h"
#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_manager.h"
#include "services/user_authentication/i_authenticate_user_service.h"

namespace lab {

class ShowUserProfilePresenter;

// What the number page shows for a number the server does not know.
inline constexpr const char* kUnregisteredNumberText = "شماره تلفن در دیتابیس موجود نمی باشد ";

class signInSingnUpController : public engine::Component, public PhoneNumberEntry {
  public:
    engine::Ref<engine::GameObject> enterNumberPage;
    engine::Ref<engine::GameObject> enterOtbPage;
    engine::Ref<engine::GameObject> userInfoPage;
    engine::Ref<ShowUserProfilePresenter> showUserProfilePresenter;
    engine::Ref<engine::GameObject> firstHeader;
    engine::Ref<engine::GameObject> secondHeader;

    // Bound when first shown, so a tap in the frame that shows the page is taken.
    void Awake() override;

    // The number step, bound to the send button.
    void RequestToSendOtp();
    // Stores the number and asks for a code without waiting for the reply.
    void RequestOtp(std::string number);
    // After an accepted login: the profile, then the user-info page.
    void OtpIsValid();
    // Back from the code page to the number page; the headers stay as they are.
    void ResetPhoneNumber();

    static void Describe(engine::Fields<signInSingnUpController>& f);

  private:
    engine::Task<void> SendNumber(std::string number);
    engine::Task<void> ShowProfile();

    std::shared_ptr<IAuthenticateUserService> _authService;
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
