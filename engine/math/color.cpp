/*
 * Converts colours between floats, bytes and hex text, and blends them. Parsing turns digits into
 * bytes and goes through Color32 to reach a Color; writing goes through Color32 as well, so
 * clamping and rounding happen in ToByte alone.
 */
#include "engine/math/color.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

std::uint8_t ToByte(float f) {
    // std::clamp passes NaN through, and std::lround has no defined result for it.
    if (std::isnan(f)) return 0;
    // Halves round away from zero: 0.5 gives 127.5 and so 128.
    return static_cast<std::uint8_t>(std::lround(Clamp01(f) * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, std::uint8_t v) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back(kDigits[v >> 4]);
    out.push_back(kDigits[v & 15]);
}

}  // namespace

float Color::maxColorComponent() const {
    return std::max({r, g, b});
}

Color Color::Lerp(Color x, Color y, float t) {
    return LerpUnclamped(x, y, Clamp01(t));
}

Color Color::LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
    t = Clamp01(t);
    // The difference is taken in float so that a falling channel can go negative. With t clamped,
    // the result stays between p and q and fits a byte.
    auto mix = [t](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(std::lround(p + (static_cast<float>(q) - p) * t));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

bool operator==(Color x, Color y) {
    // Compares the squared distance over all four channels, so alpha counts as much as the others.
    return (Vector4(x) - Vector4(y)).sqrMagnitude() < vector_detail::kEqualSqrDistance;
}

std::optional<Color> ColorUtility::TryParseHtmlString(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    const std::string_view hex = text.substr(1);
    const std::size_t n = hex.size();
    // These lengths keep the index within digits[8] and leave the long form with whole pairs.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int digits[8] = {};
    for (std::size_t i = 0; i < n; ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Alpha starts at 255 and is overwritten only when the text has a fourth channel.
    std::uint8_t channel[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    for (std::size_t c = 0; c < channels; ++c) {
        // Multiplying by 17 doubles the digit: A is 10, and 170 is 0xAA.
        channel[c] = shortForm ? static_cast<std::uint8_t>(digits[c] * 17)
                               : static_cast<std::uint8_t>(digits[2 * c] * 16 + digits[2 * c + 1]);
    }
    return Color(Color32(channel[0], channel[1], channel[2], channel[3]));
}

std::string ColorUtility::ToHtmlStringRGB(Color c) {
    const Color32 b(c);
    std::string out;
    AppendHexByte(out, b.r);
    AppendHexByte(out, b.g);
    AppendHexByte(out, b.b);
    return out;
}

std::string ColorUtility::ToHtmlStringRGBA(Color c) {
    std::string out = ToHtmlStringRGB(c);
    AppendHexByte(out, Color32(c).a);
    return out;
}

}  // namespace engine
