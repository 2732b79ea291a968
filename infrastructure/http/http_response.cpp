/*
 * Fills StatusCode from a parsed body, leaving it unchanged when the body is an array or scalar,
 * or lacks the member.
 */
#include "infrastructure/http/http_response.h"

namespace lab {

void HttpResponse::ReadStatusCode(const engine::Json& json, HttpResponse& into) {
    if (!json.is_object()) return;
    const engine::Json* status = engine::json_detail::FindMember(json, "statusCode");
    if (status == nullptr) return;
    engine::JsonModel::Read(*status, into.StatusCode);
}

}  // namespace lab
