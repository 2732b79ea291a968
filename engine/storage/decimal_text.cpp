/*
 * Reads one decimal number with std::from_chars, which ignores the locale, after removing the
 * outer white space and leading plus that from_chars would refuse.
 */
#include "engine/storage/decimal_text.h"

#include <charconv>
#include <system_error>

namespace engine {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // from_chars takes '-' but not '+'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-1" would pass, because from_chars accepts the "-1" that is left.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12abc" from_chars succeeds and stops at 'a'; only the end check refuses it.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace engine
