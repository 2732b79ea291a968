// The consumer variant's account client: the whole account in one service, from the token renewal
// to the profile and the device release.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/service_locator.h"
#include "services/auth/sign_in_messages.h"
#include "services/b2c_user_authentication/b2c_user_authentication_messages.h"

namespace lab::b2c {

class IAuthenticateUserService : public Service {
  public:
    // Null without an answer, the unparsed reply for 401, the parsed reply otherwise.
    virtual engine::Task<std::shared_ptr<RefreshTokenResponse>> RefreshToken(RefreshTokenDto dto) = 0;
    virtual engine::Task<bool> CheckPhoneNumber(std::string phoneNumber) = 0;
    // Throws LoginException for a status of 300 or more; installs a non-empty access token.
    virtual engine::Task<std::shared_ptr<RegisterResponse>> CreateUser(CreateUserDto dto) = 0;
    virtual engine::Task<> RequestOtpCode(PhoneNumberDto dto) = 0;
    // Throws LoginException for a status of 300 or more (409: bound to another device).
    virtual engine::Task<std::shared_ptr<LoginResponse>> Login(std::string phoneNumber, std::string otp) = 0;
    // Drops the bearer token whatever the answer; true when the server accepted.
    virtual engine::Task<bool> Logout() = 0;
    // One request per 2.0 s however many screens ask; offline the stored copy, without a request.
    virtual engine::Task<std::shared_ptr<UserProfileData>> GetUserInfo(std::string phoneNumber) = 0;
    virtual engine::Task<std::shared_ptr<UserProfileResponse>> GetUserProfile(std::string phoneNumber) = 0;
    virtual engine::Task<int> RemoveUUIDPhone(RemoveUUID removeUuid) = 0;
    virtual engine::Task<int> RemoveUUIDOTP(RemoveUUIDWithOTP removeUuidWithOtp) = 0;
};

}  // namespace lab::b2c
