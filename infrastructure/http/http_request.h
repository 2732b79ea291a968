// One request to the backend API. A client derives a class that only adds a constructor:
//
//     class CheckUserRequest : public HttpRequest {
//       public:
//         explicit CheckUserRequest(const CheckUserBody& body)
//             : HttpRequest(body, "/users/check", engine::HttpMethod::Post) {}
//     };
//
// Rules it keeps:
// - The body is turned into JSON when the request is built, from any model the JSON mapping can
//   write (a described model, a list of them, engine::Json). A null body (nullptr, an empty
//   shared_ptr, a JSON null) is no body.
// - `Url` is a path relative to the API's base URL ("/users/check") or an absolute URL. Building
//   the message stores the full URL back, so sending the same object again does not prefix the
//   base URL a second time.
// - A URL that is still not an absolute http or https URL after that is a programming error
//   (std::invalid_argument), never a silent "no answer".
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/http_client.h"
#include "engine/serial/json_model.h"

namespace lab {

using engine::HttpMethod;

template <class TBody>
concept JsonWritableBody = engine::json_detail::HasWrite<TBody>;

class HttpRequest {
  public:
    HttpRequest(std::nullptr_t, std::string url, HttpMethod method) : Url(std::move(url)), Method(method) {}

    template <JsonWritableBody TBody>
    HttpRequest(const TBody& requestBody, std::string url, HttpMethod method)
        : body(ToBody(engine::JsonModel::ToJson(requestBody))), Url(std::move(url)), Method(method) {}

    virtual ~HttpRequest() = default;

    std::optional<engine::Json> body;
    // Sent with this request only, after the client's default headers.
    std::map<std::string, std::string> Headers;
    std::string Url;
    HttpMethod Method;
    // Passed down to the transfer: canceling its source stops the request, and the send ends
    // canceled (TaskCanceledError at the caller's co_await) instead of answering null.
    engine::CancellationToken Cancellation;

    // POST and PUT carry a body; DELETE only when there is one; GET never.
    bool ShouldIncludeRequestBody(HttpMethod method) const;

    // Prefixes a relative Url with `baseUrl` (storing it back), then builds the message with this
    // request's headers and, where the method carries one, its body as JSON text. Throws
    // std::invalid_argument when the URL is not absolute http or https, and engine::JsonParseError
    // (or nlohmann's type_error) when the body cannot be written as text.
    engine::HttpRequestMessage CreateRequestMessage(const std::string& baseUrl);

  private:
    static std::optional<engine::Json> ToBody(engine::Json json) {
        if (json.is_null()) return std::nullopt;
        return json;
    }
};

}  // namespace lab
