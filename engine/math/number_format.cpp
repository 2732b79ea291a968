/*
 * Turns numbers into text and fills numbered placeholders in a pattern. A finite number with a
 * format is first expanded into exact decimal digits, and the format then selects fixed, padded,
 * general, round-trip or custom output. Rounding works on those digits, so binary error cannot
 * shift a half. General and round-trip text share one layout step that chooses between positional
 * and scientific form. NaN and infinities are answered before the expansion, which needs a finite
 * value. Pattern filling parses each placeholder, formats its argument through the same path and
 * pads the result.
 */
#include "engine/math/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>

namespace engine {

namespace {

// A number as decimal digit strings: the exact value, not a printf rounding of it.
struct Decimal {
    // Set for -0.0 as well; SignFor drops the sign when the digits are all zero.
    bool negative = false;
    std::string integer = "0";  // no leading zeros (except "0" itself)
    std::string fraction;       // may carry trailing zeros
};

// Empty or all-zero input gives "0", so the integer part is never left empty.
std::string StripLeadingZeros(std::string s) {
    const std::size_t first = s.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    return s.substr(first);
}

Decimal FromUnsigned(unsigned long long v, bool negative) {
    Decimal d;
    d.negative = negative;
    d.integer = std::to_string(v);
    return d;
}

Decimal FromSigned(long long v) {
    const bool negative = v < 0;
    // Through unsigned arithmetic so the most negative value has a magnitude too.
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(v) : v;
    // The magnitude is taken modulo 2^64, so the lowest long long gives 9223372036854775808, which
    // has no positive signed form.
    return FromUnsigned(magnitude, negative);
}

// Exact decimal expansion of a finite double.
Decimal FromDouble(double v) {
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    // Zero must leave here, because the loop below shifts until it finds a set bit and would never
    // end.
    if (v == 0.0) return d;
    int exponent = 0;
    const double mantissa = std::frexp(v, &exponent);
    // The mantissa lies in [0.5, 1), so scaling by 2^53 gives a whole number without loss, and the
    // value equals bits * 2^exponent once 53 is taken off the exponent.
    auto bits = static_cast<unsigned long long>(std::ldexp(mantissa, 53));
    exponent -= 53;
    // Dropping trailing zero bits finds the smallest power of two needed. 0.375 ends as 3 * 2^-3,
    // so three decimal places hold it exactly.
    while ((bits & 1u) == 0u) {
        bits >>= 1;
        ++exponent;
    }
    // 2^-k has exactly k decimal places, so this precision prints the value without any rounding.
    const int places = exponent < 0 ? -exponent : 0;
    // The largest double has 309 integer digits, so 400 extra characters cover them, the separator
    // and the terminator.
    std::string buffer(static_cast<std::size_t>(places) + 400, '\0');
    const int written = std::snprintf(buffer.data(), buffer.size(), "%.*f", places, v);
    // Cuts off the unused tail and the terminator. A negative return leaves an empty buffer, which
    // then reads as 0.
    buffer.resize(static_cast<std::size_t>(std::max(written, 0)));
    // The separator printf uses follows LC_NUMERIC; whatever it is, it is the first non-digit.
    const std::size_t point = buffer.find_first_not_of("0123456789");
    d.integer = StripLeadingZeros(buffer.substr(0, point));
    if (point != std::string::npos) d.fraction = buffer.substr(point + 1);
    return d;
}

bool IsZero(const Decimal& d) {
    return d.integer.find_first_not_of('0') == std::string::npos &&
           d.fraction.find_first_not_of('0') == std::string::npos;
}

// Rounds to `places` fraction digits, halves away from zero.
void RoundTo(Decimal& d, std::size_t places) {
    // A short fraction is filled with zeros, so on every path the fraction ends up exactly
    // `places` long.
    if (d.fraction.size() <= places) {
        d.fraction.append(places - d.fraction.size(), '0');
        return;
    }
    // The digits are exact, so the first dropped digit alone decides. The sign is stored apart, so
    // 2.5 gives 3 and -2.5 gives -3, unlike Mathf::Round.
    const bool up = d.fraction[places] >= '5';
    d.fraction.resize(places);
    if (!up) return;
    // Joining both parts lets a carry cross the decimal point. Rounding 9.96 to one place turns
    // "99" into "00", then "100", which splits into "10" and "0".
    std::string digits = d.integer + d.fraction;
    // Signed, because reaching -1 is how the loop reports that every digit was a nine.
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            continue;
        }
        ++digits[static_cast<std::size_t>(i)];
        break;
    }
    if (i < 0) digits.insert(digits.begin(), '1');
    d.integer = StripLeadingZeros(digits.substr(0, digits.size() - places));
    d.fraction = digits.substr(digits.size() - places);
}

// Call this after rounding: -0.001 at two places has become 0.00 by then and prints without a
// minus.
std::string SignFor(const Decimal& d) {
    return d.negative && !IsZero(d) ? "-" : "";
}

std::string Fixed(Decimal d, std::size_t places) {
    RoundTo(d, places);
    std::string out = SignFor(d) + d.integer;
    if (places > 0) out += "." + d.fraction;
    return out;
}

std::string Padded(Decimal d, std::size_t minDigits) {
    RoundTo(d, 0);
    std::string digits = d.integer;
    // The sign is not counted in the width, so -5 with at least three digits gives "-005".
    if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return SignFor(d) + digits;
}

// Lays out significant digits "ddd" with the decimal exponent of the first digit: positional form for
// exponents below `scientificFrom` (and at least -5), "d.ddE+XX" otherwise.
std::string LayOut(bool negative, std::string digits, int exponent, int scientificFrom) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    // With a limit of 7, digits "1234" at exponent 7 give "1.234E+07"; at exponent 6 they stay
    // positional as "1234000".
    if (exponent >= scientificFrom || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        // The exponent has at least two digits; a three-digit one is written in full.
        if (magnitude < 10) out += "0";
        out += std::to_string(magnitude);
        return out;
    }
    // Digits "12" at exponent -3 need two zeros after the point and give "0.0012".
    if (exponent < 0) return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Digits "12" at exponent 3 are filled up to "1200"; digits "1234" at exponent 1 fall through
    // and split into "12.34".
    if (digits.size() <= integerDigits) return out + digits + std::string(integerDigits - digits.size(), '0');
    return out + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

std::optional<std::string> NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

// Shortest text that reads back to the same value, from to_chars' scientific form "d.ddde+XX".
template <class T>
std::string RoundTrip(T v) {
    if (auto special = NonFinite(v)) return *special;
    // Negative zero compares equal to 0 and also prints as "0".
    if (v == 0) return "0";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    // to_chars writes no terminator, so the length comes from the returned end pointer.
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus but not a plus, so the plus has to go first.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The limit of 15 holds for float too: 1e10f gives "10000000000" here but "1E+10" in the
    // seven-digit default text.
    return LayOut(negative, std::move(digits), exponent, 15);
}

// At most `significant` significant digits, rounded half away from zero on the exact value; positional
// form for decimal exponents -5 .. significant - 1.
std::string General(const Decimal& d, int significant) {
    const std::string all = d.integer + d.fraction;
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    // Counts from the first non-zero digit. 0.0012 joins to "00012" with that digit at index 3, so
    // the exponent is 1 - 1 - 3 = -3.
    int exponent = static_cast<int>(d.integer.size()) - 1 - static_cast<int>(first);
    const auto count = static_cast<std::size_t>(significant);
    std::string digits = all.substr(first, count);
    if (digits.size() < count) digits.append(count - digits.size(), '0');
    if (first + count < all.size() && all[first + count] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
            digits[static_cast<std::size_t>(i)] = '0';
        if (i < 0) {
            // All nines have become zeros. 99999996 at seven digits turns into "1000000" and its
            // exponent rises from 7 to 8, giving "1E+08"; dropping the last zero keeps the digit
            // count.
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    // Rounding to significant digits cannot turn a non-zero value into zero, so the sign needs no
    // second check.
    return LayOut(d.negative, std::move(digits), exponent, significant);
}

std::string Custom(Decimal d, std::string_view pattern) {
    const std::size_t first = pattern.find_first_of("0#.");
    // Without a placeholder the pattern is plain text and the number does not appear.
    if (first == std::string_view::npos) return std::string(pattern);
    const std::size_t last = pattern.find_last_of("0#.");
    const std::string_view prefix = pattern.substr(0, first);
    const std::string_view suffix = pattern.substr(last + 1);
    // The body runs from the first to the last placeholder; the text on either side is copied as
    // it stands.
    const std::string_view body = pattern.substr(first, last - first + 1);
    const std::size_t point = body.find('.');
    const std::string_view integerPart = body.substr(0, point);
    const std::string_view fractionPart =
        point == std::string_view::npos ? std::string_view() : body.substr(point + 1);

    const std::size_t firstZero = integerPart.find('0');
    // Digits are mandatory from the first '0' on, including any '#' after it, so "#00" and "0#"
    // both ask for two.
    const std::size_t minInteger = firstZero == std::string_view::npos
                                       ? 0
                                       : static_cast<std::size_t>(std::count_if(
                                             integerPart.begin() + static_cast<std::ptrdiff_t>(firstZero),
                                             integerPart.end(), [](char c) { return c == '0' || c == '#'; }));
    const auto places = static_cast<std::size_t>(
        std::count_if(fractionPart.begin(), fractionPart.end(), [](char c) { return c == '0' || c == '#'; }));
    // Ends as the position of the last '0', which sets how many fraction digits must stay. "0.0#"
    // allows two and keeps one, so 1.5 stays "1.5" and 1.256 becomes "1.26".
    std::size_t required = 0;
    for (std::size_t i = 0, digit = 0; i < fractionPart.size(); ++i) {
        if (fractionPart[i] == '0' || fractionPart[i] == '#') ++digit;
        if (fractionPart[i] == '0') required = digit;
    }

    RoundTo(d, places);
    std::string fraction = d.fraction;
    while (fraction.size() > required && fraction.back() == '0') fraction.pop_back();
    // A pattern such as "#.##" asks for no integer digit, so 0.5 prints as ".5".
    std::string integer = d.integer == "0" && minInteger == 0 ? std::string() : d.integer;
    if (integer.size() < minInteger) integer.insert(0, minInteger - integer.size(), '0');

    std::string out(prefix);
    // The sign follows the prefix: the pattern "x0" shows -5 as "x-5".
    out += SignFor(d);
    out += integer;
    if (!fraction.empty()) out += "." + fraction;
    out += suffix;
    return out;
}

struct Standard {
    char letter;
    int digits;  // -1 when absent
};

// "F", "F2", "D3", "G7", "R": a letter and at most two digits.
std::optional<Standard> ParseStandard(std::string_view format) {
    if (format.empty() || format.size() > 3) return std::nullopt;
    // Clearing bit 0x20 makes lower-case letters upper-case. The range check then rejects digits
    // and '#', so "000" goes on to the custom patterns.
    const char letter = static_cast<char>(format.front() & ~0x20);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    int digits = -1;
    if (format.size() > 1) {
        digits = 0;
        for (char c : format.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            digits = digits * 10 + (c - '0');
        }
    }
    return Standard{letter, digits};
}

// Formats a finite number given as exact digits. `defaultDigits` is the significant-digit count of the
// default text (0: plain integer digits); `roundTrip` gives the "R" text.
template <class RoundTripText>
std::string Apply(const Decimal& d, std::string_view format, int defaultDigits, RoundTripText roundTrip) {
    auto general = [&](int significant) {
        // An absent count (-1) and an explicit 0 both take the default. For integers that is 0
        // too, so their digits print in full, while "G3" on 12345 gives "1.23E+04".
        if (significant <= 0) significant = defaultDigits;
        if (significant <= 0) return SignFor(d) + d.integer;
        return General(d, significant);
    };
    if (format.empty()) return general(0);
    // Standard forms are tried first, so a lone letter is never treated as custom text.
    if (const auto standard = ParseStandard(format)) {
        switch (standard->letter) {
            case 'F':
                return Fixed(d, static_cast<std::size_t>(standard->digits < 0 ? 2 : standard->digits));
            case 'D':
                return Padded(d, static_cast<std::size_t>(std::max(standard->digits, 1)));
            case 'G':
                return general(standard->digits);
            case 'R':
                return roundTrip();
            // Standard formats this layer does not implement read as the default text.
            default:
                return general(0);
        }
    }
    return Custom(d, format);
}

std::size_t CodePoints(std::string_view s) {
    // UTF-8 continuation bytes have the top bits 10 and are skipped, so a two-byte letter counts
    // once.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Seven digits hide the tail of the binary value: 0.1f is really 0.100000001490116..., and prints
// as "0.1".
constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

}  // namespace

std::string ToString(long long value) {
    return std::to_string(value);
}

std::string ToString(unsigned long long value) {
    return std::to_string(value);
}

std::string ToString(float value) {
    if (auto special = NonFinite(value)) return *special;
    // Widening float to double is exact, so one expansion serves both types.
    return General(FromDouble(value), kFloatDigits);
}

std::string ToString(double value) {
    if (auto special = NonFinite(value)) return *special;
    return General(FromDouble(value), kDoubleDigits);
}

std::string ToRoundTripString(float value) {
    return RoundTrip(value);
}

std::string ToRoundTripString(double value) {
    return RoundTrip(value);
}

std::string ToString(long long value, std::string_view format) {
    // The default count of 0 asks for all digits, and the round-trip text of an integer is simply
    // its digits.
    return Apply(FromSigned(value), format, 0, [&] { return ToString(value); });
}

std::string ToString(unsigned long long value, std::string_view format) {
    return Apply(FromUnsigned(value, false), format, 0, [&] { return ToString(value); });
}

std::string ToString(float value, std::string_view format) {
    if (auto special = NonFinite(value)) return *special;
    return Apply(FromDouble(value), format, kFloatDigits, [&] { return RoundTrip(value); });
}

std::string ToString(double value, std::string_view format) {
    if (auto special = NonFinite(value)) return *special;
    return Apply(FromDouble(value), format, kDoubleDigits, [&] { return RoundTrip(value); });
}

std::string FormatArg::ToString(std::string_view format) const {
    switch (kind_) {
        case Kind::Int:
            // The engine:: prefix is required, because inside the class the member ToString hides
            // the free functions.
            return engine::ToString(int_, format);
        case Kind::UInt:
            return engine::ToString(uint_, format);
        case Kind::Float:
            return engine::ToString(float_, format);
        case Kind::Double:
            return engine::ToString(double_, format);
        case Kind::Char:
            // Characters and text ignore the format string.
            return std::string(1, char_);
        case Kind::Text:
            return std::string(text_);
    }
    return {};
}

std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            out.push_back('}');
            // A doubled closing brace prints one, and a single stray one is kept as it is.
            i += (i + 1 < pattern.size() && pattern[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        const std::size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) {
            // An opening brace that is never closed ends the parsing, and the rest is copied
            // unchanged.
            out.append(pattern.substr(i));
            break;
        }
        const std::string_view item = pattern.substr(i + 1, close - i - 1);
        const std::string_view verbatim = pattern.substr(i, close - i + 1);
        // Moves past the item before it is parsed, so the early continue below cannot read it
        // again.
        i = close + 1;

        // The format is cut off first, so a comma inside it is not taken for the width separator.
        const std::size_t colon = item.find(':');
        const std::string_view head = item.substr(0, colon);
        const std::string_view format =
            colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        const std::size_t comma = head.find(',');
        const std::string_view indexText = head.substr(0, comma);
        std::size_t index = 0;
        const auto parsedIndex =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        int width = 0;
        bool widthOk = true;
        if (comma != std::string_view::npos) {
            std::string_view widthText = head.substr(comma + 1);
            while (!widthText.empty() && widthText.front() == ' ') widthText.remove_prefix(1);
            const auto parsedWidth =
                std::from_chars(widthText.data(), widthText.data() + widthText.size(), width);
            widthOk = parsedWidth.ec == std::errc() && parsedWidth.ptr == widthText.data() + widthText.size();
        }
        // Both numbers must use up their whole text, so "{1x}" is rejected. A bad or out-of-range
        // item is copied with its braces instead of failing.
        if (indexText.empty() || parsedIndex.ec != std::errc() ||
            parsedIndex.ptr != indexText.data() + indexText.size() || !widthOk || index >= args.size()) {
            out.append(verbatim);
            continue;
        }
        std::string text = (args.begin() + index)->ToString(format);
        const std::size_t length = CodePoints(text);
        const std::size_t target = static_cast<std::size_t>(std::abs(width));
        if (length < target) {
            const std::string padding(target - length, ' ');
            // A negative width aligns left: 42 in "{0,5}" gets three spaces before it, in "{0,-5}"
            // three after. Longer text is not cut.
            text = width < 0 ? text + padding : padding + text;
        }
        out += text;
    }
    return out;
}

}  // namespace engine
