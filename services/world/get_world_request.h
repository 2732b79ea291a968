// GET "/world" and GET "/world/school": the consumer worlds, a bare JSON array of ExperienceItem.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/models/world_models.h"

namespace lab {

class GetWorldRequest : public HttpRequest {
  public:
    static constexpr const char* kWorldPath = "/world";
    static constexpr const char* kSchoolWorldPath = "/world/school";

    explicit GetWorldRequest(std::string url) : HttpRequest(nullptr, std::move(url), HttpMethod::Get) {}
};

// Built around the parsed list; its body and status stay empty.
class GetWorldResponse : public HttpResponse {
  public:
    std::vector<ExperienceItem> Worlds;
};

}  // namespace lab
