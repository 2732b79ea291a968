// The city list of the registration form.
#pragma once

#include <string>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

// Pairs the GET for the city list, sent without a body, with the model that one element of the
// answer is read into.
struct CityResponse {
    std::string name;

    static void Describe(engine::Fields<CityResponse>& f) { f.Field("name", &CityResponse::name); }
};

class GetCityRequest : public HttpRequest {
  public:
    // Public because CityService repeats the path in its error text.
    static constexpr const char* kPath = "/corva-configs/city/all";
    GetCityRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

}  // namespace lab
