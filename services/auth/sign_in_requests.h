// The request classes of the sign-in calls both variants make: each only names its body, path and
// method.
#pragma once

#include <cstddef>

#include "infrastructure/http/http_request.h"
#include "services/auth/sign_in_messages.h"

namespace lab {

class LoginRequest : public HttpRequest {
  public:
    explicit LoginRequest(const LoginDto& dto) : HttpRequest(dto, "/auth/login", HttpMethod::Post) {}
};

class RefreshTokenRequest : public HttpRequest {
  public:
    explicit RefreshTokenRequest(const RefreshTokenDto& dto)
        : HttpRequest(dto, "/auth/refresh", HttpMethod::Post) {}
};

class LogOutRequest : public HttpRequest {
  public:
    LogOutRequest() : HttpRequest(nullptr, "/users/logout", HttpMethod::Delete) {}
};

// Both steps of the device release go to the same path.
class RemoveUUIDRequest : public HttpRequest {
  public:
    explicit RemoveUUIDRequest(const RemoveUUID& body)
        : HttpRequest(body, "/users/change-device", HttpMethod::Post) {}
    explicit RemoveUUIDRequest(const RemoveUUIDWithOTP& body)
        : HttpRequest(body, "/users/change-device", HttpMethod::Post) {}
};

class CheckPhoneNumberRequest : public HttpRequest {
  public:
    explicit CheckPhoneNumberRequest(const CheckPhoneNumberRequestDto& dto)
        : HttpRequest(dto, "/users/check", HttpMethod::Post) {}
};

class RequestOtpRequest : public HttpRequest {
  public:
    explicit RequestOtpRequest(const PhoneNumberDto& dto)
        : HttpRequest(dto, "/users/request-otp", HttpMethod::Post) {}
};

// The server knows the user by the bearer token; nothing else is sent.
class GetUserProfileRequest : public HttpRequest {
  public:
    GetUserProfileRequest() : HttpRequest(nullptr, "/user-profile", HttpMethod::Get) {}
};

}  // namespace lab
