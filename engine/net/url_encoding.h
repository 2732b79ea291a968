// Percent-encoding for URLs built from outside values (ids, keys, city names, search text).
// Text is UTF-8; each byte that needs it becomes %XX with upper-case hex digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A value for "name=<value>" in a query: everything but the unreserved characters
// (A-Z a-z 0-9 - . _ ~) is encoded, so "&", "=", "+", "#" and "/" in the value stay data.
std::string PercentEncodeQueryValue(std::string_view value);

// One path segment: as a query value, and a segment that is exactly "." or ".." is encoded too,
// so an outside value can never climb out of the path it is put in.
std::string PercentEncodePathSegment(std::string_view segment);

// A whole URL as written by app code: encodes only what can never stand in a URL (spaces,
// control characters, bytes above 0x7F, and " < > \ ^ ` { | }) and a "%" that starts no valid
// escape; reserved characters and existing escapes are left as they are.
std::string PercentEncodeUrl(std::string_view url);

// True for an absolute http or https URL with a host, after PercentEncodeUrl.
bool IsAbsoluteHttpUrl(std::string_view url);

// %XX escapes back to bytes; a malformed escape is kept as written. "+" stays "+".
std::string PercentDecode(std::string_view text);

// The URL as the log may show it: no query, no fragment and no user name or password, since any of
// them can carry a code or a key. "https://u:p@host/a/b?code=1#x" -> "https://host/a/b".
std::string UrlForLog(std::string_view url);

// Scheme, host and effective port of an absolute URL, each lower case ("http://A:80/x" and
// "http://a/y" share one), for deciding where a credential may go.
struct UrlOrigin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const UrlOrigin&) const = default;
};

// Nullopt for anything but an absolute URL with a host.
std::optional<UrlOrigin> OriginOf(std::string_view url);

// Both absolute and of one origin; false when either is not a URL with a host.
bool IsSameOrigin(std::string_view a, std::string_view b);

}  // namespace engine
