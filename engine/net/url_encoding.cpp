/*
 * Encodes, decodes, checks and compares URLs as plain byte strings. The encoders and the decoder
 * share the same small hex helpers, so what one writes the other reads back. Curl's URL parser is
 * used only to validate a whole URL; the log and origin functions cut the text themselves. Nothing
 * here keeps state between calls.
 */
#include "engine/net/url_encoding.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Ranges are spelled out so that the result does not depend on the locale, as isalnum would.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Returns -1 for a non-digit, which StartsEscape relies on to reject a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes an unsigned byte because a negative char would index outside the table. 0xD8 splits into
// 13 and 8 and gives "%D8".
void AppendEscape(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
}

bool StartsEscape(std::string_view text, std::size_t i) {
    // The length test comes first, so "%4" at the end of the text is refused without reading past
    // it.
    return i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0;
}

}  // namespace

std::string PercentEncodeQueryValue(std::string_view value) {
    std::string out;
    // Room for the worst case, where each byte becomes three.
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if (IsUnreserved(c))
            out.push_back(static_cast<char>(c));
        else
            AppendEscape(out, c);
    }
    return out;
}

std::string PercentEncodePathSegment(std::string_view segment) {
    // Dots are unreserved and would pass through, so these two whole segments need their own case.
    // "a..b" is not special.
    if (segment == ".") return "%2E";
    if (segment == "..") return "%2E%2E";
    return PercentEncodeQueryValue(segment);
}

std::string PercentEncodeUrl(std::string_view url) {
    constexpr std::string_view never = "\"<>\\^`{|}";
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        // Running this twice changes nothing more: "50%" becomes "50%25", whose "%" now starts a
        // valid escape.
        bool encode = c <= 0x20 || c >= 0x7F || never.find(static_cast<char>(c)) != std::string_view::npos ||
                      (c == '%' && !StartsEscape(url, i));
        if (encode)
            AppendEscape(out, c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

bool IsAbsoluteHttpUrl(std::string_view url) {
    struct FreeUrl {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    std::unique_ptr<CURLU, FreeUrl> handle(curl_url());
    if (!handle) return false;
    std::string text = PercentEncodeUrl(url);
    // With flags 0 curl guesses no scheme for a relative text and refuses schemes it does not
    // support.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
    std::string name = scheme;
    curl_free(scheme);
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
    bool hasHost = host != nullptr && *host != '\0';
    curl_free(host);
    return hasHost && (name == "http" || name == "https");
}

// Decodes in a single pass, so "%2541" gives "%41" and not "A".
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && StartsEscape(text, i)) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string UrlForLog(std::string_view url) {
    // The query and fragment go first, so an "@" or "://" inside them cannot be taken for part of
    // the host.
    url = url.substr(0, url.find_first_of("?#"));
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::string(url);
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = std::min(url.find('/', authorityStart), url.size());
    const auto at = url.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < authorityStart) return std::string(url);
    return std::string(url.substr(0, authorityStart)) + std::string(url.substr(at + 1));
}

std::optional<UrlOrigin> OriginOf(std::string_view url) {
    const auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    UrlOrigin origin;
    origin.scheme = lower(url.substr(0, schemeEnd));
    std::string_view authority = url.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal has colons of its own, so the port is looked for only after the bracket:
    // "[::1]:9" gives host "[::1]" and port "9".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    origin.host = lower(host);
    if (port.empty()) port = origin.scheme == "https" ? "443" : origin.scheme == "http" ? "80" : "";
    origin.port = std::string(port);
    return origin;
}

bool IsSameOrigin(std::string_view a, std::string_view b) {
    const auto first = OriginOf(a);
    // Without the first test two unusable URLs would compare equal, as two empty optionals do.
    return first && first == OriginOf(b);
}

}  // namespace engine
