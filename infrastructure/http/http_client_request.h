// The one HTTP pipeline to the backend API, registered as IHttpRequestHandler.
//
// Rules it keeps:
// - Every request carries the custom default header "content_type: application/json"; a body is
//   sent as UTF-8 JSON. The whole exchange times out after 15 seconds (tests pass a shorter one).
// - The bearer token goes only to the API's own origin (scheme, host and port of the base URL);
//   an absolute URL elsewhere is sent without it. Setting a token replaces the one in use.
// - Offline in any scene but "IntroPage" and "SplashScreen", a request is not sent: the
//   connection dialog opens (its retry sends the same request object again) and the result is
//   null at once.
// - Each request and each answer is logged at info level. Bodies are logged through the JSON
//   masker (tokens, codes and passwords hidden at any depth); a body that is not JSON is logged
//   as its size only; the Authorization header is never written, and the answer's cookie and
//   authorization-like headers are logged masked.
// - Build the handler with std::make_shared: the retry of the connection dialog holds it weakly.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/http_client.h"
#include "infrastructure/http/i_http_request_handler.h"

namespace lab {

class HttpClientRequest : public IHttpRequestHandler, public std::enable_shared_from_this<HttpClientRequest> {
  public:
    static constexpr std::chrono::milliseconds kTimeout{15000};

    explicit HttpClientRequest(std::string baseUrl, std::chrono::milliseconds timeout = kTimeout);

    engine::Task<std::shared_ptr<HttpResponse>> SendRequestAs(std::shared_ptr<HttpRequest> request,
                                                              ResponseFactory create) override;
    void SetAccessToken(std::string accessToken) override;
    void RemoveAccessToken() override;

    // False only in the two start scenes, where an offline request is tried without the dialog.
    static bool IsInMenu();

    const std::string& baseUrl() const { return _baseUrl; }
    bool HasAccessToken() const { return _authorization.has_value(); }

  private:
    void OpenConnectionDialog(const std::shared_ptr<HttpRequest>& request, ResponseFactory create);
    void AttachAuthorization(engine::HttpRequestMessage& message) const;

    std::string _baseUrl;
    engine::HttpClient _httpClient;
    // "Bearer <token>", kept apart from the client's default headers so it reaches only the API.
    std::optional<std::string> _authorization;
};

}  // namespace lab
