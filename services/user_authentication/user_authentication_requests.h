// The request classes of the school account client.
#pragma once

#include <string>

#include "engine/net/url_encoding.h"
#include "infrastructure/http/http_request.h"
#include "services/user_authentication/user_authentication_messages.h"

namespace lab {

class CreateUserRequest : public HttpRequest {
  public:
    explicit CreateUserRequest(const CreateUserDto& dto) : HttpRequest(dto, "/users", HttpMethod::Post) {}
};

class VerifyOtpRequest : public HttpRequest {
  public:
    explicit VerifyOtpRequest(const VerifyOtpDto& dto)
        : HttpRequest(dto, "/users/verify-otp", HttpMethod::Post) {}
};

// The id is one path segment, whatever it holds.
class UpdateUserInfoRequest : public HttpRequest {
  public:
    UpdateUserInfoRequest(const UpdateUserInfoDto& dto, const std::string& id)
        : HttpRequest(dto, "/users/" + engine::PercentEncodePathSegment(id), HttpMethod::Put) {}
};

}  // namespace lab
