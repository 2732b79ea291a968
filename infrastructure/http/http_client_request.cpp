/*
 * Sends a request to the backend and turns the answer into an object made by the caller's factory.
 * Control runs from the reachability check through building the message, adding the token, logging
 * and the transfer to a second round of logging and the filled response. Offline in a menu it ends
 * at the dialog instead, whose retry enters the same path from the start. The stored token is read
 * when a message is built, so changing it affects later sends and not one already under way.
 */
#include "infrastructure/http/http_client_request.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/net/header_names.h"
#include "engine/net/http_status.h"
#include "engine/net/network.h"
#include "engine/net/url_encoding.h"
#include "engine/serial/json_masker.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {
namespace {

constexpr std::string_view kAuthorization = "Authorization";

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

const engine::JsonMasker& Masker() {
    static const engine::JsonMasker masker;
    return masker;
}

std::string BodyForLog(std::string_view body) {
    return Masker().ForLog(body);
}

// The answer's own text form, as the log shows it.
std::string ResultText(const engine::HttpResult& result) {
    std::string text = "StatusCode: " + std::to_string(result.status) + ", ReasonPhrase: '" +
                       result.reasonPhrase + "', Version: " + result.version + ", Headers: {";
    bool first = true;
    for (const auto& [name, value] : result.headers) {
        text += first ? " " : "; ";
        first = false;
        // The name stays readable even when the value is masked, so the log still shows which
        // headers came.
        text += name + ": " + (engine::IsHarmlessHeader(name) ? value : std::string("***"));
    }
    text += first ? "}" : " }";
    return text;
}

void LogRequest(const engine::HttpRequestMessage& message) {
    const std::string body = message.jsonBody ? BodyForLog(*message.jsonBody) : std::string();
    engine::Log::Info("request method : " + std::string(engine::ToString(message.method)) +
                      " \n \n  request body : \n " + body +
                      " \n \n \n request url : " + engine::UrlForLog(message.url));
}

void LogResponse(const engine::HttpResult& result) {
    engine::Log::Info("response status coed : " + engine::HttpStatusName(result.status) +
                      " \n \n \n response body : \n " + BodyForLog(result.body) +
                      " \n \n \n response version : " + result.version);
}

}  // namespace

HttpClientRequest::HttpClientRequest(std::string baseUrl, std::chrono::milliseconds timeout)
    : _baseUrl(std::move(baseUrl)), _httpClient(timeout) {
    _httpClient.AddDefaultHeader("content_type", "application/json");
    // The cast drops fractions of a second: 15000 ms logs "15" and 300 ms logs "0".
    engine::Log::Info(std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
}

// The names are compared whole, so a scene such as "IntroPageB2C" counts as a menu.
bool HttpClientRequest::IsInMenu() {
    const std::string& scene = engine::SceneManager::activeSceneName();
    return scene != "IntroPage" && scene != "SplashScreen";
}

void HttpClientRequest::SetAccessToken(std::string accessToken) {
    _authorization = "Bearer " + std::move(accessToken);
}

void HttpClientRequest::RemoveAccessToken() {
    _authorization.reset();
}

engine::Task<std::shared_ptr<HttpResponse>> HttpClientRequest::SendRequestAs(
    std::shared_ptr<HttpRequest> request, ResponseFactory create) {
    // In a coroutine these throws, like those from building the message or opening the dialog, end
    // the task as faulted; the caller meets them when it reads the result.
    if (!request) throw std::invalid_argument("SendRequest needs a request");
    if (!create) throw std::invalid_argument("SendRequest needs a response factory");

    if (!engine::Network::IsReachable() && IsInMenu()) {
        OpenConnectionDialog(request, create);
        co_return nullptr;
    }

    engine::HttpRequestMessage message = request->CreateRequestMessage(_baseUrl);
    // Needs the final URL to compare origins, so the message must be built first.
    AttachAuthorization(message);
    // Must come before the send, which moves the message away.
    LogRequest(message);

    // Only the answer is used after this point: the handler may be gone by then.
    std::optional<engine::HttpResult> result =
        co_await _httpClient.Send(std::move(message), request->Cancellation);
    // No result means no answer came, as after a time-out or a refused connection. An error status
    // such as 500 is an answer and goes on below.
    if (!result) co_return nullptr;
    try {
        engine::Log::Info("Resualt : " + ResultText(*result));
        LogResponse(*result);
        std::shared_ptr<HttpResponse> response = create();
        if (!response) co_return nullptr;
        response->StatusCode = result->status;
        // Moves the body out, so the logging above has to be done by now.
        response->RawResponse = std::move(result->body);
        co_return response;
    } catch (const std::exception&) {
        co_return nullptr;
    }
}

void HttpClientRequest::OpenConnectionDialog(const std::shared_ptr<HttpRequest>& request,
                                             ResponseFactory create) {
    auto popupManager = ServiceLocator::FindService<IPopupManager>();
    if (!popupManager) throw std::runtime_error("no IPopupManager is registered to show Popup_NoInternet");
    Popup_NoInternet* popup = popupManager->OpenPopup<Popup_NoInternet>(true);
    std::weak_ptr<HttpClientRequest> self = weak_from_this();
    popup->Setup(
        [self, request, create] {
            // The first caller already has its null; the answer to this resend is dropped.
            if (auto handler = self.lock()) handler->SendRequestAs(request, create).Forget();
        },
        false);
}

// Leaves the message alone if it already names the header in any letter case, so a request can
// bring its own authorization.
void HttpClientRequest::AttachAuthorization(engine::HttpRequestMessage& message) const {
    if (!_authorization) return;
    if (!engine::IsSameOrigin(message.url, _baseUrl)) return;
    for (const auto& [name, value] : message.headers) {
        if (SameName(name, kAuthorization)) return;
    }
    message.headers.emplace_back(std::string(kAuthorization), *_authorization);
}

}  // namespace lab
