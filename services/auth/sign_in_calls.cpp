/*
 * Sends the sign-in calls through the handler it is given and turns replies into a result, an
 * exception or null. Nothing is kept between calls: the handler and the data store are taken by
 * value, so a waiting coroutine holds its own references to them. Login checks for an answer, then
 * the status, and only then reads the body, while renewal and the device release hand statuses
 * back to the caller.
 */
#include "services/auth/sign_in_calls.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/device/system_info.h"
#include "engine/net/http_status.h"
#include "infrastructure/data_fields.h"
#include "services/auth/sign_in_requests.h"

namespace lab::sign_in {
namespace {

// The "message" of a JSON error body; the status name for any other body (a proxy's HTML page,
// an empty body), so the sign-in screen always has the status and something to show.
std::string RefusalMessage(const HttpResponse& response) {
    // A body that is not JSON, an object without "message" and a "message" that is not a string
    // all fall through to the status name. For example, 409 with {"message": "in use"} gives "in
    // use", while 409 with {"message": 5} gives the name of 409.
    try {
        engine::Json body = engine::JsonModel::ParseText(response.RawResponse);
        if (body.is_object()) {
            const engine::Json* message = engine::json_detail::FindMember(body, "message");
            if (message != nullptr && message->is_string()) return message->get<std::string>();
        }
    } catch (const engine::JsonParseError&) {
    }
    return engine::HttpStatusName(response.StatusCode);
}

}  // namespace

// The reference is borrowed from the caller's shared_ptr, so that pointer has to outlive its use.
// The coroutines here pass their own parameter, which lives in the frame until they end.
IHttpRequestHandler& Require(const std::shared_ptr<IHttpRequestHandler>& handler) {
    if (!handler) throw std::logic_error("the sign-in clients need a registered IHttpRequestHandler");
    return *handler;
}

void ThrowIfRefused(const HttpResponse& response) {
    if (response.StatusCode >= 300) throw LoginException(RefusalMessage(response), response.StatusCode);
}

engine::Task<std::shared_ptr<LoginResponse>> SendLogin(std::shared_ptr<IHttpRequestHandler> handler,
                                                       std::string phoneNumber, std::string otp) {
    LoginDto dto{std::move(phoneNumber), std::move(otp), engine::SystemInfo::deviceUniqueIdentifier()};
    auto sending = Require(handler).SendRequest<LoginResponse>(std::make_shared<LoginRequest>(dto));
    auto response = Answered(co_await sending, "POST /auth/login");
    // The status is tested before the body is read as a login, so an error body is never parsed as
    // one and cannot install a token.
    ThrowIfRefused(*response);
    auto login = response->ParseData<LoginResponse>();
    // An empty token leaves the handler's current one in place. The refresh token is not stored
    // here; it only travels back in the reply.
    if (!login->AccessToken.empty()) handler->SetAccessToken(login->AccessToken);
    co_return login;
}

engine::Task<std::shared_ptr<RefreshTokenResponse>> SendRefreshToken(
    std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<IDataManager> dataManager,
    RefreshTokenDto dto) {
    auto sending =
        Require(handler).SendRequest<RefreshTokenResponse>(std::make_shared<RefreshTokenRequest>(dto));
    auto response = co_await sending;
    if (!response) co_return nullptr;
    // Leaves before the parse, so a 401 comes back whatever its body holds, even one that is not
    // JSON. For other statuses such a body makes ParseText throw out of this coroutine.
    if (response->StatusCode == 401) co_return response;

    const engine::Json body = engine::JsonModel::ParseText(response->RawResponse);
    auto renewal = std::make_shared<RefreshTokenResponse>();
    engine::JsonModel::Read(body, *renewal);
    // A parsed reply would otherwise read as status 0, and a 500 with a JSON body as a renewal.
    if (!body.is_object() || engine::json_detail::FindMember(body, "statusCode") == nullptr)
        renewal->StatusCode = response->StatusCode;

    // The status tested is the one settled above: HTTP 200 with "statusCode": 403 in the body
    // counts as 403 and goes back without the token check. 300 itself still passes on and has to
    // bring a token.
    if (renewal->StatusCode > kRenewedStatusLimit) co_return renewal;
    if (renewal->AccessToken.empty()) {
        engine::Log::Warning("token renewal answered " + std::to_string(renewal->StatusCode) +
                             " without an access token");
        co_return nullptr;
    }
    // Reached only by a renewed reply with an access token, so a failed renewal cannot overwrite
    // the stored token; an empty one leaves it as it was. The new access token is not installed in
    // the handler here, unlike in SendLogin.
    if (!renewal->RefreshToken.empty() && dataManager)
        dataManager->SetValue<lab::RefreshToken>(renewal->RefreshToken);
    co_return renewal;
}

engine::Task<bool> SendCheckPhoneNumber(std::shared_ptr<IHttpRequestHandler> handler,
                                        std::string phoneNumber) {
    CheckPhoneNumberRequestDto dto{std::move(phoneNumber)};
    auto sending = Require(handler).SendRequest<CheckPhoneNumberResponse>(
        std::make_shared<CheckPhoneNumberRequest>(dto));
    auto response = Answered(co_await sending, "POST /users/check");
    co_return response->ParseData<CheckPhoneNumberResponse>()->Success;
}

engine::Task<> SendRequestOtpCode(std::shared_ptr<IHttpRequestHandler> handler, PhoneNumberDto dto) {
    auto sending = Require(handler).SendRequest<RequestOtpResponse>(std::make_shared<RequestOtpRequest>(dto));
    // The reply is dropped unread, but an exception thrown while sending still reaches the caller.
    co_await sending;
}

namespace {

// Both device-release steps: the status of the answer.
engine::Task<int> SendChangeDevice(std::shared_ptr<IHttpRequestHandler> handler,
                                   std::shared_ptr<RemoveUUIDRequest> request) {
    // There is no ThrowIfRefused on this path: a 409 is returned as the number 409, and only a
    // missing answer throws.
    auto sending = Require(handler).SendRequest<HttpResponse>(std::move(request));
    co_return Answered(co_await sending, "POST /users/change-device")->StatusCode;
}

// Takes the task over and passes its status through unchanged. When the task fails, the exception
// leaves at the co_await and nothing is logged.
engine::Task<int> LogStatus(engine::Task<int> sending) {
    const int status = co_await sending;
    engine::Log::Info(std::to_string(status));
    co_return status;
}

}  // namespace

engine::Task<int> SendRemoveUUIDPhone(std::shared_ptr<IHttpRequestHandler> handler, RemoveUUID body) {
    return LogStatus(SendChangeDevice(std::move(handler), std::make_shared<RemoveUUIDRequest>(body)));
}

// The body's type picks the RemoveUUIDRequest constructor, so this step also sends the code; its
// status is not logged.
engine::Task<int> SendRemoveUUIDOTP(std::shared_ptr<IHttpRequestHandler> handler, RemoveUUIDWithOTP body) {
    return SendChangeDevice(std::move(handler), std::make_shared<RemoveUUIDRequest>(body));
}

}  // namespace lab::sign_in
