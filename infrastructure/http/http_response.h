// The answer to one API request: the raw body and the HTTP status. Every response class of the
// clients derives from it and must be default-constructible, since the pipeline creates it.
//
// Rules it keeps:
// - IsSuccess is true for any status below 301, so 300 counts as success.
// - ParseData reads the body (UTF-8 JSON) into a NEW object: a parsed response keeps no transport
//   status. Its StatusCode is 0 unless the body itself carries a "statusCode" member (any case).
// - ParseData throws engine::JsonParseError when the body is not JSON (invalid UTF-8 included) or
//   does not fit T.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/serial/json_model.h"

namespace lab {

class HttpResponse {
  public:
    virtual ~HttpResponse() = default;

    // The answer's body, as bytes.
    std::string RawResponse;
    int StatusCode = 0;

    bool IsSuccess() const { return StatusCode < 301; }

    // Response classes may list the base first (f.Base<HttpResponse>()); ParseData fills
    // StatusCode from the body either way.
    static void Describe(engine::Fields<HttpResponse>& f) {
        f.Field("statusCode", &HttpResponse::StatusCode);
    }

    template <class T>
    std::shared_ptr<T> ParseData() const {
        engine::Json json = engine::JsonModel::ParseText(RawResponse);
        auto parsed = std::make_shared<T>();
        engine::JsonModel::Read(json, *parsed);
        if constexpr (std::derived_from<T, HttpResponse>) ReadStatusCode(json, *parsed);
        return parsed;
    }

  private:
    static void ReadStatusCode(const engine::Json& json, HttpResponse& into);
};

template <class T>
concept HttpResponseType = std::derived_from<T, HttpResponse> && std::default_initializable<T>;

}  // namespace lab
