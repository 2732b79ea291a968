// The school variant's account client: phone check, one-time codes, sign-up, the profile for the
// screens (with its offline copy) and the profile update.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/service_locator.h"
#include "services/auth/sign_in_messages.h"
#include "services/user_authentication/user_authentication_messages.h"

namespace lab {

class IAuthenticateUserService : public Service {
  public:
    // Completes whatever the server answers, or when it does not.
    virtual engine::Task<> CreateUser(CreateUserDto dto) = 0;
    virtual engine::Task<bool> CheckPhoneNumber(std::string phoneNumber) = 0;
    virtual engine::Task<> RequestOtpCode(PhoneNumberDto dto) = 0;
    virtual engine::Task<std::shared_ptr<VerifyOtpResponse>> VerifyOtpCode(VerifyOtpDto dto) = 0;
    // Online: a fresh profile on every call, stored as the offline copy. Offline: the stored copy
    // (null when none), without a request. The phone number is not sent.
    virtual engine::Task<std::shared_ptr<UserProfileData>> GetUserInfo(std::string phoneNumber) = 0;
    virtual engine::Task<> UpdateUserInfo(UpdateUserInfoDto dto, std::string Id) = 0;
};

}  // namespace lab
