// Persian digits for display: ASCII digits become U+06F0..U+06F9 and every other character stays
// where it was, so the right-to-left label lays the text out. Digits of other scripts are left as
// they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lab {

class ConvertNumberToPersin {
  public:
    // Indexed by the value of the ASCII digit (UTF-8 of U+06F0..U+06F9).
    static const std::array<std::string_view, 10> persianDigits;

    static std::string ConvertToPersianWithCorrectRTL(std::string_view input);
    static std::string ConvertToPersian(std::int64_t number);
    // The shortest text that reads back as the same number.
    static std::string ConvertToPersian(double number);

    // The text with its UTF-16 code units in reverse order (a surrogate pair comes out swapped).
    static std::u16string ReverseString(std::u16string_view input);
    static std::u16string ReverseStringBuilder(std::u16string_view input);

    // UTF-16 code units of a UTF-8 text; a malformed sequence counts as one replacement character.
    static std::size_t Utf16Length(std::string_view utf8);
};

}  // namespace lab
