// Right-to-left text: how a label's logical text (what the app sets and reads back) looks on screen,
// and digit conversions for Persian text.
//
// Rules it keeps:
// - The display form is for snapshots and glyph geometry only; labels never store it. It is built
//   with ICU: Arabic-script letters (Persian ones included) take their joined presentation forms in
//   logical order (a zero-width non-joiner breaks a join), then the bidirectional algorithm reorders
//   each line into visual order, left to right as a screen shows it, mirroring brackets and dropping
//   bidi control characters. Lines ('\n') are reordered one by one.
// - Invalid UTF-8 is shown as U+FFFD, never rejected.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct RtlText {
    // `rightToLeft` picks the paragraph direction: a right-to-left paragraph puts its first run at
    // the right end.
    static std::string DisplayForm(std::string_view logical, bool rightToLeft = true);
    // Persian (U+06F0..U+06F9) and Arabic-Indic (U+0660..U+0669) digits to ASCII '0'..'9'; everything
    // else unchanged.
    static std::string ToAsciiDigits(std::string_view text);
    // ASCII digits to Persian digits, for display; everything else unchanged, order kept.
    static std::string ToPersianDigits(std::string_view text);

    // UTF-8 <-> code points (invalid sequences become U+FFFD).
    static std::u32string ToCodePoints(std::string_view utf8);
    static std::string ToUtf8(std::u32string_view codePoints);
    static void AppendUtf8(std::string& out, char32_t codePoint);
};

}  // namespace engine
