/*
 * Turns a status code into text by scanning a constant table, with the code's own digits as the
 * fallback.
 */
#include "engine/net/http_status.h"

#include <string_view>

namespace engine {

// Keeps no mutable state, so concurrent calls need no lock, and the returned string owns its text.
std::string HttpStatusName(int status) {
    struct Entry {
        int status;
        // Views a string literal, which lives as long as the program, so the view cannot dangle.
        std::string_view name;
    };
    // Codes are unique here; if one were listed twice, the earlier row would win. Row order does
    // not otherwise affect the result.
    static constexpr Entry kNames[] = {
        {100, "Continue"},
        {101, "SwitchingProtocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "NonAuthoritativeInformation"},
        {204, "NoContent"},
        {205, "ResetContent"},
        {206, "PartialContent"},
        {300, "Ambiguous"},
        {301, "MovedPermanently"},
        {302, "Found"},
        {303, "SeeOther"},
        {304, "NotModified"},
        {305, "UseProxy"},
        {307, "TemporaryRedirect"},
        {308, "PermanentRedirect"},
        {400, "BadRequest"},
        {401, "Unauthorized"},
        {402, "PaymentRequired"},
        {403, "Forbidden"},
        {404, "NotFound"},
        {405, "MethodNotAllowed"},
        {406, "NotAcceptable"},
        {407, "ProxyAuthenticationRequired"},
        {408, "RequestTimeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "LengthRequired"},
        {412, "PreconditionFailed"},
        {413, "RequestEntityTooLarge"},
        {414, "RequestUriTooLong"},
        {415, "UnsupportedMediaType"},
        {416, "RequestedRangeNotSatisfiable"},
        {417, "ExpectationFailed"},
        {422, "UnprocessableEntity"},
        {426, "UpgradeRequired"},
        {429, "TooManyRequests"},
        {500, "InternalServerError"},
        {501, "NotImplemented"},
        {502, "BadGateway"},
        {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"},
        {505, "HttpVersionNotSupported"},
    };
    // The explicit std::string is required because a string_view does not convert to one
    // implicitly.
    for (const auto& entry : kNames)
        if (entry.status == status) return std::string(entry.name);
    // Reached for gaps in the table and for values outside the HTTP range alike: 418 gives "418",
    // 0 gives "0", -1 gives "-1".
    return std::to_string(status);
}

}  // namespace engine
