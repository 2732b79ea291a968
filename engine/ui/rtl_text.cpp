/*
 * Prepares right-to-left text for drawing and converts digits and encodings. DisplayForm takes
 * each line from UTF-8 to UTF-16, shapes and reorders it with ICU, and returns it to UTF-8 in
 * visual order. The digit functions and the code point conversions do their own UTF-8 work without
 * ICU. Nothing is kept between calls, and malformed UTF-8 that gets decoded turns into U+FFFD
 * instead of stopping the conversion.
 */
#include "engine/ui/rtl_text.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace engine {

namespace {

// Lets unique_ptr release the ICU object on every return path of Reorder.
struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

std::u16string ToUtf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // The first call has no buffer and only measures. ICU reports an overflow for it, which is
    // expected here, so that status is not checked.
    u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                         &status);
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    // ICU functions return at once when handed a failing status, so the overflow from measuring
    // must be cleared before the real call.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), length, &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    // The buffer has no room for ICU's terminator. ICU reports that as a warning, which U_FAILURE
    // does not count.
    if (U_FAILURE(status)) return {};
    return out;
}

// Measures and then fills, like ToUtf16. Unpaired surrogates come out as U+FFFD.
std::string FromUtf16(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(nullptr, 0, &length, reinterpret_cast<const UChar*>(utf16.data()),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), length, &length, reinterpret_cast<const UChar*>(utf16.data()),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    return out;
}

// Shaping needs the letters' logical neighbours, so it comes before reordering.
std::u16string Shape(const std::u16string& line) {
    if (line.empty()) return line;
    // Letters are replaced by their joined presentation forms, with neighbours read in logical
    // order. The length may change, since lam followed by alef merges into a single ligature, so
    // the result has to be measured.
    const uint32_t options =
        U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_shapeArabic(reinterpret_cast<const UChar*>(line.data()),
                                         static_cast<int32_t>(line.size()), nullptr, 0, options, &status);
    // Overflow is the normal outcome of measuring; on any other failure the line is returned
    // unshaped.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return line;
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_shapeArabic(reinterpret_cast<const UChar*>(line.data()), static_cast<int32_t>(line.size()),
                  reinterpret_cast<UChar*>(out.data()), length, options, &status);
    if (U_FAILURE(status)) return line;
    return out;
}

// Puts a line into left-to-right drawing order. The base direction comes from the caller and not
// from the first letter, so a line starting with a Latin word can still be laid out as
// right-to-left.
std::u16string Reorder(const std::u16string& line, bool rightToLeft) {
    if (line.empty()) return line;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    if (!bidi) return line;
    // ICU keeps a pointer to the text instead of copying it, so the line must stay unchanged until
    // the last ubidi_writeReordered.
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(line.data()), static_cast<int32_t>(line.size()),
                  rightToLeft ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
    if (U_FAILURE(status)) return line;
    // Mirroring swaps paired signs such as brackets inside right-to-left runs. Dropping the
    // invisible direction marks can make the result shorter than the input.
    const uint16_t options = UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS;
    const int32_t length = ubidi_writeReordered(bidi.get(), nullptr, 0, options, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return line;
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    ubidi_writeReordered(bidi.get(), reinterpret_cast<UChar*>(out.data()), length, options, &status);
    if (U_FAILURE(status)) return line;
    return out;
}

}  // namespace

// Each line is handled alone, so the lines keep their order. Wrapping has to happen beforehand:
// breaking text already in visual order would put the start of a right-to-left sentence on the
// lower line. A trailing newline survives, because the empty line after it is processed too.
std::string RtlText::DisplayForm(std::string_view logical, bool rightToLeft) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = logical.find('\n', start);
        const std::string_view line =
            logical.substr(start, end == std::string_view::npos ? end : end - start);
        out += FromUtf16(Reorder(Shape(ToUtf16(line)), rightToLeft));
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string RtlText::ToAsciiDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : ToCodePoints(text)) {
        // Two digit blocks are accepted, U+06F0 to U+06F9 and U+0660 to U+0669; U+06F4 and U+0664
        // both become '4'.
        if (c >= U'\u06F0' && c <= U'\u06F9')
            out += static_cast<char>('0' + (c - U'\u06F0'));
        else if (c >= U'\u0660' && c <= U'\u0669')
            out += static_cast<char>('0' + (c - U'\u0660'));
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string RtlText::ToPersianDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    // Working on bytes is enough, because every byte of a multi-byte UTF-8 character is 0x80 or
    // above and can't look like an ASCII digit. Malformed bytes pass through unchanged. Each digit
    // grows to two bytes, which the doubled reserve covers.
    for (char c : text) {
        if (c >= '0' && c <= '9')
            AppendUtf8(out, U'\u06F0' + static_cast<char32_t>(c - '0'));
        else
            out += c;
    }
    return out;
}

std::u32string RtlText::ToCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        int length = 0;
        char32_t c = 0;
        // The lead byte gives the length and the top bits. A stray continuation byte, or one from
        // 0xF8 up, matches no branch and leaves length 0, which counts as invalid.
        if (b0 < 0x80) {
            length = 1;
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            c = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            c = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            c = b0 & 0x07;
        }
        // The length check comes first, so a sequence cut off at the end is never read past the
        // buffer.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) valid = false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (valid) {
            // Indexed by length, the smallest value that needs that many bytes. C0 80 decodes to 0
            // with length 2, below 0x80, and is rejected.
            const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = c >= minimum[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        }
        if (!valid) {
            out += U'\uFFFD';
            // Only one byte is skipped, so decoding picks up again at the next valid lead byte. A
            // cut-off E2 82 therefore yields two U+FFFD.
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void RtlText::AppendUtf8(std::string& out, char32_t c) {
    // Replaced before the ranges below are tested, so the output is valid UTF-8 for any input
    // value. U+06F4, for example, takes the two-byte branch and becomes DB B4.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reverses ToCodePoints for well-formed text; bytes already replaced by U+FFFD are not restored.
std::string RtlText::ToUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

}  // namespace engine
