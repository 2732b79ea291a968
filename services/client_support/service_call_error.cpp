/*
 * Turns an unusable answer into a ServiceCallError; the success check runs the answer check first,
 * so the status is never read through a null response.
 */
#include "services/client_support/service_call_error.h"

namespace lab {

void RequireAnswer(const HttpResponse* response, std::string_view call) {
    if (!response) throw ServiceCallError("no answer to " + std::string(call));
}

void RequireSuccess(const HttpResponse* response, std::string_view call) {
    RequireAnswer(response, call);
    if (!response->IsSuccess()) {
        throw ServiceCallError(std::string(call) + " answered with status " +
                               std::to_string(response->StatusCode));
    }
}

}  // namespace lab
