// The avatars a student may choose, and the choice sent back.
#pragma once

#include <string>
#include <vector>

#include "engine/net/url_encoding.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

// One element of the avatar list.
struct GetAllAvatarResponse {
    std::string Id;
    // Read, not used: the list is asked for by gender already. Kept as the text sent ("male", or a
    // number), so nothing here depends on the sign-up enumerations.
    std::string gender;
    std::string ImageUrl;

    static void Describe(engine::Fields<GetAllAvatarResponse>& f) {
        f.Field("id", &GetAllAvatarResponse::Id);
        f.Field("gender", &GetAllAvatarResponse::gender);
        f.Field("imageUrl", &GetAllAvatarResponse::ImageUrl);
    }
};

struct SetAvatarRequestBody {
    std::string avatarId;

    static void Describe(engine::Fields<SetAvatarRequestBody>& f) {
        f.Field("avatarId", &SetAvatarRequestBody::avatarId);
    }
};

// GET "/avatar?gender=" + gender, the gender percent-encoded as a query value.
class GetAllAvatarRequest : public HttpRequest {
  public:
    explicit GetAllAvatarRequest(const std::string& gender)
        : HttpRequest(nullptr, "/avatar?gender=" + engine::PercentEncodeQueryValue(gender), HttpMethod::Get) {
    }
};

class SetAvatarRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/avatar";
    explicit SetAvatarRequest(const SetAvatarRequestBody& body)
        : HttpRequest(body, kPath, HttpMethod::Post) {}
};

}  // namespace lab
