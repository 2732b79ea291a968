/*
 * Posts a referral code to one endpoint in two ways: sending logs the status name and ignores the
 * body, checking turns the body into a verdict. Both use the sign_in helpers to demand a handler
 * and an answer, and both hold their own reference to the handler while suspended.
 */
#include "services/referral_code/referral_code_service.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/net/http_status.h"
#include "services/auth/sign_in_calls.h"

namespace lab {

engine::Task<> ReferralCodeServiceImp::SendReferralCode(ReferralCodeModel referralCodeModel) {
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<ReferralCodeRequest>(referralCodeModel);
    auto sending = sign_in::Require(handler).SendRequest<HttpResponse>(request);
    auto response = sign_in::Answered(co_await sending, "POST /users/check/referral-code");
    // The status is logged but not judged: after a 404 the task still completes normally.
    engine::Log::Info("response Refferal Code " + engine::HttpStatusName(response->StatusCode));
}

engine::Task<bool> ReferralCodeServiceImp::CheckReferralCode(ReferralCodeModel referralCodeModel) {
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<CheckReferralCodeRequest>(referralCodeModel);
    auto sending = sign_in::Require(handler).SendRequest<HttpResponse>(request);
    auto response = sign_in::Answered(co_await sending, "POST /users/check/referral-code");
    // A refused check (a 404 with a quoted "not found", a proxy page) is no valid code, whatever
    // its body says.
    if (!response->IsSuccess()) {
        engine::Log::Info("response CheckReferal Code " + engine::HttpStatusName(response->StatusCode));
        co_return false;
    }
    // Reading through JSON removes quotes, so false and "false" both become the text false and
    // give false, while the number 1 becomes "1" and gives true. An object or unquoted plain text
    // makes the task fail here.
    std::string text;
    engine::JsonModel::Read(engine::JsonModel::ParseText(response->RawResponse), text);
    engine::Log::Info("response CheckReferal Code " + text);
    co_return text != "false";
}

}  // namespace lab
