// The consumer account client's own request class; the rest are shared (sign_in_requests.h).
#pragma once

#include "infrastructure/http/http_request.h"
#include "services/b2c_user_authentication/b2c_user_authentication_messages.h"

namespace lab::b2c {

class CreateUserRequest : public HttpRequest {
  public:
    explicit CreateUserRequest(const CreateUserDto& dto) : HttpRequest(dto, "/users", HttpMethod::Post) {}
};

}  // namespace lab::b2c
