// The school variant's token client: login, renewal, logout and the two device-release calls.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/auth/sign_in_messages.h"

namespace lab {

class AuthService : public Service {
  public:
    // Throws LoginException for a status of 300 or more (409: bound to another device) and
    // NoAnswerError without an answer; installs a non-empty access token.
    virtual engine::Task<std::shared_ptr<LoginResponse>> Login(std::string phoneNumber, std::string otp) = 0;
    // Null without an answer, the unparsed reply for 401, the parsed reply otherwise.
    virtual engine::Task<std::shared_ptr<RefreshTokenResponse>> RefreshToken(RefreshTokenDto dto) = 0;
    // True once the server accepted it and the token and the whole data store are gone; false
    // (nothing removed) for any other status.
    virtual engine::Task<bool> LogOut() = 0;
    // The HTTP status of each device-release step.
    virtual engine::Task<int> RemoveUUIDPhone(RemoveUUID removeUuid) = 0;
    virtual engine::Task<int> RemoveUUIDOTP(RemoveUUIDWithOTP removeUuidWithOtp) = 0;
};

}  // namespace lab
