/*
 * Replaces ASCII digits in UTF-8 text with Persian ones and adds helpers that reverse and measure
 * UTF-16 text. Both number overloads format to ASCII first and then go through the string
 * conversion, so a minus sign, decimal point or exponent passes unchanged. The functions are
 * static and keep no state between calls.
 */
#include "app_shell/text_entry/convert_number_to_persin.h"

#include <charconv>
#include <system_error>

#include "engine/ui/rtl_text.h"

namespace lab {
namespace {

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The run must hold ASCII digits only, because digit - '0' indexes the table with no range check.
void AppendRun(std::string& out, std::string_view run) {
    for (char digit : run) out += ConvertNumberToPersin::persianDigits[static_cast<std::size_t>(digit - '0')];
}

}  // namespace

const std::array<std::string_view, 10> ConvertNumberToPersin::persianDigits = {
    "\u06F0", "\u06F1", "\u06F2", "\u06F3", "\u06F4", "\u06F5", "\u06F6", "\u06F7", "\u06F8", "\u06F9"};

std::string ConvertNumberToPersin::ConvertToPersianWithCorrectRTL(std::string_view input) {
    // ASCII digits never occur inside a multi-byte UTF-8 sequence, so walking bytes keeps every other
    // character (malformed ones included) exactly as it came.
    std::string out;
    // A digit grows from one byte to two and other bytes keep their size, so this is the upper
    // bound.
    out.reserve(input.size() * 2);
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (IsAsciiDigit(input[i])) {
            if (runLength == 0) runStart = i;
            ++runLength;
            continue;
        }
        if (runLength > 0) AppendRun(out, input.substr(runStart, runLength));
        runLength = 0;
        out += input[i];
    }
    // A run at the end has no later character to flush it: for "a12" the loop emits "a" and this
    // line emits the 12.
    if (runLength > 0) AppendRun(out, input.substr(runStart, runLength));
    return out;
}

std::string ConvertNumberToPersin::ConvertToPersian(std::int64_t number) {
    return ConvertToPersianWithCorrectRTL(std::to_string(number));
}

std::string ConvertNumberToPersin::ConvertToPersian(double number) {
    char buffer[64];
    // to_chars writes no terminator, so the length must come from end.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (error != std::errc{}) return {};
    return ConvertToPersianWithCorrectRTL(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

std::u16string ConvertNumberToPersin::ReverseString(std::u16string_view input) {
    return std::u16string(input.rbegin(), input.rend());
}

std::u16string ConvertNumberToPersin::ReverseStringBuilder(std::u16string_view input) {
    std::u16string out;
    out.reserve(input.size());
    // Counting from size down to 1 keeps the unsigned index from wrapping and skips empty input.
    for (std::size_t i = input.size(); i > 0; --i) out += input[i - 1];
    return out;
}

std::size_t ConvertNumberToPersin::Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (char32_t c : engine::RtlText::ToCodePoints(utf8)) units += c >= 0x10000 ? 2 : 1;
    return units;
}

}  // namespace lab
