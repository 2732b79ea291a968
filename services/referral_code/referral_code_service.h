// Referral codes: the school user-info page sends a typed code, the consumer registration form
// checks one. Both variants install it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_locator.h"

namespace lab {

struct ReferralCodeModel {
    std::string ReferralCode;

    static void Describe(engine::Fields<ReferralCodeModel>& f) {
        f.Field("referralCode", &ReferralCodeModel::ReferralCode);
    }
};

class ReferralCodeRequest : public HttpRequest {
  public:
    explicit ReferralCodeRequest(const ReferralCodeModel& model)
        : HttpRequest(model, "/users/check/referral-code", HttpMethod::Post) {}
};

class CheckReferralCodeRequest : public HttpRequest {
  public:
    explicit CheckReferralCodeRequest(const ReferralCodeModel& model)
        : HttpRequest(model, "/users/check/referral-code", HttpMethod::Post) {}
};

class IReferralCodeService : public Service {
  public:
    // Logs the reply's status name; NoAnswerError without an answer.
    virtual engine::Task<> SendReferralCode(ReferralCodeModel referralCodeModel) = 0;
    // False for a refused request or the reply false; true for any other JSON text value. A reply
    // that is an object or not JSON fails, and so does no answer.
    virtual engine::Task<bool> CheckReferralCode(ReferralCodeModel referralCodeModel) = 0;
};

class ReferralCodeServiceImp : public IReferralCodeService {
  public:
    explicit ReferralCodeServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
        : _httpRequestHandler(std::move(httpRequestHandler)) {}

    engine::Task<> SendReferralCode(ReferralCodeModel referralCodeModel) override;
    engine::Task<bool> CheckReferralCode(ReferralCodeModel referralCodeModel) override;

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
};

}  // namespace lab
