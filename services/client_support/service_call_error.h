// Why a backend call ended without a result the app can use.
//
// Inside the pipeline a missing answer is a null response, never an exception. A client whose
// operation needs an answer (or a successful one) ends its task with this error instead, so the
// awaiting screen sees a failure and never a null model or a half-filled one.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "infrastructure/http/http_response.h"

namespace lab {

class ServiceCallError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `call` names the request in the message, e.g. "GET /experiments-v2/A".
// Throws ServiceCallError when no answer came.
void RequireAnswer(const HttpResponse* response, std::string_view call);
// Throws ServiceCallError when no answer came or its status is not a success (301 and above).
void RequireSuccess(const HttpResponse* response, std::string_view call);

}  // namespace lab
