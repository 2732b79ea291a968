// The sign-in calls that behave the same in both variants, shared by the school AuthService, the
// school account client and the consumer account client.
//
// Rules they keep:
// - A refused login or sign-up (status 300 or more, although the pipeline counts 300 as success)
//   raises LoginException with the status, whatever the body: its "message" when the body is JSON
//   with one, else the status name. No answer raises NoAnswerError.
// - A renewal reads as the HTTP status unless its body names a "statusCode" of its own; a reply
//   counted as renewed (300 or less) without a non-empty access token is no reply at all (null),
//   so nobody stores an empty token as a login. A renewed reply's refresh token is stored, since
//   the server may rotate it and the old one is then spent.
// - Nothing here writes a token, a code or a password to the log.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/auth/login_exception.h"
#include "services/auth/sign_in_messages.h"

namespace lab::sign_in {

// The registered pipeline; a client built without one is a programming error (std::logic_error).
IHttpRequestHandler& Require(const std::shared_ptr<IHttpRequestHandler>& handler);

// A renewal whose status is at most this counts as a renewed login at start-up.
inline constexpr int kRenewedStatusLimit = 300;

// Throws LoginException when the status is 300 or more.
void ThrowIfRefused(const HttpResponse& response);

// The answer, or NoAnswerError naming `call` ("POST /auth/login") when none came.
template <class TResponse>
std::shared_ptr<TResponse> Answered(std::shared_ptr<TResponse> response, const char* call) {
    if (!response) throw NoAnswerError(call);
    return response;
}

// POST "/auth/login" with this device's identifier; installs a non-empty access token.
engine::Task<std::shared_ptr<LoginResponse>> SendLogin(std::shared_ptr<IHttpRequestHandler> handler,
                                                       std::string phoneNumber, std::string otp);

// POST "/auth/refresh": null without an answer (or without a token where one was due), the reply as
// it came for 401, the parsed body otherwise. Stores a renewed refresh token in `dataManager`.
engine::Task<std::shared_ptr<RefreshTokenResponse>> SendRefreshToken(
    std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<IDataManager> dataManager,
    RefreshTokenDto dto);

// POST "/users/check": the reply's "success"; the status is not examined.
engine::Task<bool> SendCheckPhoneNumber(std::shared_ptr<IHttpRequestHandler> handler,
                                        std::string phoneNumber);

// POST "/users/request-otp": completes whatever came back, an error status or no answer alike.
engine::Task<> SendRequestOtpCode(std::shared_ptr<IHttpRequestHandler> handler, PhoneNumberDto dto);

// POST "/users/change-device": the HTTP status. The first step logs it.
engine::Task<int> SendRemoveUUIDPhone(std::shared_ptr<IHttpRequestHandler> handler, RemoveUUID body);
engine::Task<int> SendRemoveUUIDOTP(std::shared_ptr<IHttpRequestHandler> handler, RemoveUUIDWithOTP body);

}  // namespace lab::sign_in
