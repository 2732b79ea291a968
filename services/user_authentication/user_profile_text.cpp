/*
 * Reads two kinds of profile text: the gender word and ISO dates with optional time and zone. The
 * date parser walks the text with one position that Digits and Take advance only on success, so a
 * failed attempt can be followed by another at the same place. Text left over at the end is
 * refused. A time with a zone is moved to the local offset, while one without keeps its clock
 * time.
 */
#include "services/user_authentication/user_profile_text.h"

#include <cctype>
#include <cstdint>

namespace lab {
namespace {

// Reads exactly `count` digits at `pos`, advancing it.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool Take(std::string_view text, std::size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) return false;
    ++pos;
    return true;
}

// "Z", "+hh:mm", "+hhmm" or "+hh" at `pos`, to the end of the text.
std::optional<int> ZoneOffsetMinutes(std::string_view text, std::size_t pos) {
    // Compares the whole rest of the text, so anything after the "Z" is refused.
    if (text.substr(pos) == "Z" || text.substr(pos) == "z") return 0;
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return std::nullopt;
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    auto hours = Digits(text, pos, 2);
    if (!hours) return std::nullopt;
    int minutes = 0;
    if (pos < text.size()) {
        // The result is ignored because the colon is optional: "+05:30" and "+0530" both give 330.
        Take(text, pos, ':');
        auto parsed = Digits(text, pos, 2);
        if (!parsed) return std::nullopt;
        minutes = *parsed;
    }
    // Refuses trailing text and out-of-range parts.
    if (pos != text.size() || *hours > 23 || minutes > 59) return std::nullopt;
    return sign * (*hours * 60 + minutes);
}

}  // namespace

// Ignores case but needs the whole word: "MALE" matches, "FEMALE" and an empty text do not.
bool IsMale(std::string_view gender) {
    constexpr std::string_view kMale = "male";
    if (gender.size() != kMale.size()) return false;
    for (std::size_t i = 0; i < gender.size(); ++i) {
        // The cast matters: std::tolower is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        if (std::tolower(static_cast<unsigned char>(gender[i])) != kMale[i]) return false;
    }
    return true;
}

std::optional<engine::DateTime> ParseProfileDateTime(std::string_view text) {
    std::size_t pos = 0;
    auto year = Digits(text, pos, 4);
    if (!year || !Take(text, pos, '-')) return std::nullopt;
    auto month = Digits(text, pos, 2);
    if (!month || !Take(text, pos, '-')) return std::nullopt;
    auto day = Digits(text, pos, 2);
    if (!day) return std::nullopt;
    if (pos == text.size()) return engine::DateTime::FromCivil(*year, *month, *day, 0, 0, 0);

    if (!Take(text, pos, 'T') && !Take(text, pos, ' ')) return std::nullopt;
    auto hour = Digits(text, pos, 2);
    if (!hour || !Take(text, pos, ':')) return std::nullopt;
    auto minute = Digits(text, pos, 2);
    if (!minute) return std::nullopt;
    int second = 0;
    std::int64_t fraction = 0;
    if (Take(text, pos, ':')) {
        auto parsed = Digits(text, pos, 2);
        if (!parsed) return std::nullopt;
        second = *parsed;
        if (Take(text, pos, '.')) {
            std::int64_t scale = engine::DateTime::kTicksPerSecond;
            const std::size_t start = pos;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                // Each digit weighs a tenth of the one before, so .25 adds two tenths and five
                // hundredths of a second. Once scale reaches zero, further digits are accepted but
                // add nothing.
                scale /= 10;
                fraction += (text[pos] - '0') * scale;
                ++pos;
            }
            // A point with no digit after it is refused.
            if (pos == start) return std::nullopt;
        }
    }
    if (pos == text.size())
        return engine::DateTime::FromCivil(*year, *month, *day, *hour, *minute, second, fraction);

    auto offset = ZoneOffsetMinutes(text, pos);
    if (!offset) return std::nullopt;
    auto instant = engine::DateTime::FromCivil(*year, *month, *day, *hour, *minute, second, fraction,
                                               engine::DateTimeKind::Local, *offset);
    if (!instant) return std::nullopt;
    const engine::DateTime now = engine::Time::Now();
    const int localOffset = now.kind == engine::DateTimeKind::Local ? now.utcOffsetMinutes : 0;
    engine::DateTime local = *instant;
    // Shifts the clock time by the difference of the offsets: 20:30 at "Z" with a local offset of
    // 210 minutes becomes 00:00 the next day.
    local.ticks += (localOffset - *offset) * 60LL * engine::DateTime::kTicksPerSecond;
    local.utcOffsetMinutes = localOffset;
    // The shift can push a date near the start of the range below zero ticks.
    if (local.ticks < 0) return std::nullopt;
    return local;
}

}  // namespace lab
