/*
 * Compares header names without regard to case, rejects names and values that could break the
 * header format, and picks out names on a fixed list. The list lookup uses the same comparison, so
 * the spelling of a header does not change the answer. Nothing here keeps state between calls.
 */
#include "engine/net/header_names.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <string>

namespace engine::detail {

// The sizes are compared first because std::equal reads as many characters from b as a has, and
// would run past the end of a shorter b. The casts matter too: tolower is undefined for negative
// char values.
bool SameHeaderName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name is checked before the value, so the second message can quote a name already known to be
// a token. That message leaves the value itself out.
void CheckHeader(std::string_view name, std::string_view value) {
    constexpr std::string_view tokenPunctuation = "!#$%&'*+-.^_`|~";
    bool nameOk = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               tokenPunctuation.find(c) != std::string_view::npos;
    });
    if (!nameOk) throw std::invalid_argument("not a header name: \"" + std::string(name) + "\"");
    // The explicit length of 3 keeps the NUL in the search set; built from the literal alone, the
    // view would end before it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw std::invalid_argument("the value of header " + std::string(name) + " has a line break");
}

}  // namespace engine::detail

namespace engine {

// Names not listed give false, so a new header counts as not harmless until it is added here.
// Matching covers the whole name: "content-type" passes, "Content-Type-X" does not.
bool IsHarmlessHeader(std::string_view name) {
    static constexpr std::string_view kHarmless[] = {"Accept-Ranges",
                                                     "Age",
                                                     "Cache-Control",
                                                     "Connection",
                                                     "Content-Encoding",
                                                     "Content-Language",
                                                     "Content-Length",
                                                     "Content-Type",
                                                     "Date",
                                                     "ETag",
                                                     "Expires",
                                                     "Keep-Alive",
                                                     "Last-Modified",
                                                     "Pragma",
                                                     "Retry-After",
                                                     "Server",
                                                     "Transfer-Encoding",
                                                     "Vary",
                                                     "X-Content-Type-Options"};
    return std::any_of(std::begin(kHarmless), std::end(kHarmless),
                       [&](std::string_view harmless) { return detail::SameHeaderName(harmless, name); });
}

}  // namespace engine
