// Number text that is the same under every locale ('.' as the decimal point, '-' as the sign, no
// grouping), and a composite Format("{0} از {1}", ...) over it.
//
// Default text (no format):
//   integers in plain decimal; floats with at most 7 significant digits and doubles with at most 15,
//   trailing zeros dropped (20 -> "20", 2.5 -> "2.5", -10 -> "-10", 1.5f / 7 -> "0.2142857",
//   0.1f + 0.2f -> "0.3"), in positional form for decimal exponents -5 up to the digit count - 1 and as
//   "1.5E+20" / "1E-07" outside; "NaN", "Infinity", "-Infinity". Negative zero reads "0".
//   ToRoundTripString (and the "R" format) gives instead the shortest text that reads back to the same
//   value (1.5f / 7 -> "0.21428572"), positional for exponents -5 .. 14: for JSON-like text and logs
//   where the exact value matters.
// Formats (the part after ':' in a composite item):
//   "F" / "Fn"  fixed, n decimals (default 2): 2.25 -> "2.3" with F1.
//   "Dn"        integer with at least n digits: 7 -> "07" with D2 (a float is rounded to an integer first).
//   "G"         the default text; "Gn" at most n significant digits, trailing zeros dropped.
//   "R"         the shortest round-trip text.
//   custom      '0' is a digit always shown, '#' a digit shown when significant, one '.' the decimal
//               point; other characters before or after the digits are copied: "0", "00", "0.0",
//               "#.0" (0 -> ".0"), "0.##", "0°".
//   Any other letter with at most two digits ("N0", "X") is a standard format this layer does not
//   implement and gives the default text.
// Rounding in F, D, G and custom formats and in the default text is half away from zero on the exact
// decimal value of the number (2.25 -> "2.3", 0.125 -> "0.13", -2.5 with "0" -> "-3"), never banker's
// rounding. A result that rounds to zero carries no sign ("-0.04" with "0.0" -> "0.0").
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

std::string ToString(long long value);
std::string ToString(unsigned long long value);
std::string ToString(float value);
std::string ToString(double value);
std::string ToString(long long value, std::string_view format);
std::string ToString(unsigned long long value, std::string_view format);
std::string ToString(float value, std::string_view format);
std::string ToString(double value, std::string_view format);
std::string ToRoundTripString(float value);
std::string ToRoundTripString(double value);

template <std::integral T>
requires(!std::same_as<T, bool>) std::string ToString(T value) {
    if constexpr (std::is_signed_v<T>)
        return ToString(static_cast<long long>(value));
    else
        return ToString(static_cast<unsigned long long>(value));
}

template <std::integral T>
requires(!std::same_as<T, bool>) std::string ToString(T value, std::string_view format) {
    if constexpr (std::is_signed_v<T>)
        return ToString(static_cast<long long>(value), format);
    else
        return ToString(static_cast<unsigned long long>(value), format);
}

// One argument of Format. Text arguments are borrowed for the duration of the call.
class FormatArg {
  public:
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int;
            int_ = v;
        } else {
            kind_ = Kind::UInt;
            uint_ = v;
        }
    }
    FormatArg(float v) : kind_(Kind::Float), float_(v) {}
    FormatArg(double v) : kind_(Kind::Double), double_(v) {}
    FormatArg(bool v) : kind_(Kind::Text), text_(v ? "True" : "False") {}
    FormatArg(char c) : kind_(Kind::Char), char_(c) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const char* s) : kind_(Kind::Text), text_(s ? std::string_view(s) : std::string_view()) {}

    // Text formats ignore `format`.
    std::string ToString(std::string_view format) const;

  private:
    enum class Kind { Int, UInt, Float, Double, Char, Text };
    Kind kind_;
    long long int_ = 0;
    unsigned long long uint_ = 0;
    float float_ = 0.0f;
    double double_ = 0.0;
    char char_ = 0;
    std::string_view text_;
};

// Composite format: "{n}", "{n:format}", "{n,width}" / "{n,-width:format}" (right / left aligned in
// `width` characters), "{{" and "}}" for literal braces. An item that is malformed or names a missing
// argument is copied as it stands, so the mistake shows in the text instead of dropping a value.
std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatList(pattern, {FormatArg(args)...});
}

}  // namespace engine
