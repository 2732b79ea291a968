#include "engine/ui/rtl_text.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RtlTextTest, PersianSentenceWithDigitsAndLatinComesOutInVisualOrderWithJoinedForms) {
    // "the value of pH equals 7" in a right-to-left paragraph. Visually, left to right: the last word
    // "است" (alef isolated, seen initial, teh final), then "7", then "برابر", then "pH" kept left to
    // right, then the first word "مقدار" at the right end; each Persian word's letters reversed.
    const std::string logical = "مقدار pH برابر 7 است";
    const std::u32string expected =
        U"\uFE96\uFEB3\uFE8D 7 \uFEAE\uFE91\uFE8D\uFEAE\uFE91 pH \uFEAD\uFE8D\uFEAA\uFED8\uFEE3";
    EXPECT_EQ(RtlText::DisplayForm(logical, true), RtlText::ToUtf8(expected));
}

TEST(RtlTextTest, PersianLettersNonJoinerAndLinesTakeTheirOwnForms) {
    struct Case {
        const char* logical;
        std::u32string visual;
        const char* why;
    };
    const Case cases[] = {
        {"وزن 25 گرم", U"\uFEE1\uFEAE\uFB94 25 \uFEE5\uFEAF\uFEED", "gaf takes its Persian initial form"},
        {"نمی\u200Cدانم", U"\uFEE2\uFEE7\uFE8D\uFEA9\uFBFD\uFEE4\uFEE7", "the non-joiner breaks the join"},
        {"(۱۲)", U"(\u06F1\u06F2)", "brackets mirror around a right-to-left number"},
        {"سلام\nabc", U"\uFEE1\uFEFC\uFEB3\nabc", "lam-alef ligature; lines reorder apart"},
        {"", U"", "empty stays empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtlText::DisplayForm(c.logical, true), RtlText::ToUtf8(c.visual)) << c.why;
}

TEST(RtlTextTest, ParagraphDirectionDecidesWhereTheFirstRunGoes) {
    EXPECT_EQ(RtlText::DisplayForm("abc به", false), RtlText::ToUtf8(U"abc \uFEEA\uFE91"));
    EXPECT_EQ(RtlText::DisplayForm("abc به", true), RtlText::ToUtf8(U"\uFEEA\uFE91 abc"));
}

TEST(RtlTextTest, DigitConversions) {
    EXPECT_EQ(RtlText::ToAsciiDigits("۰۹۱۲ ٣٤٥ 67"), "0912 345 67");
    EXPECT_EQ(RtlText::ToAsciiDigits("کد: ۱۲a"), "کد: 12a");
    EXPECT_EQ(RtlText::ToPersianDigits("ab12 3"), "ab۱۲ ۳");
    EXPECT_EQ(RtlText::ToPersianDigits("2024"), "۲۰۲۴");
}

TEST(RtlTextTest, InvalidUtf8IsShownAsReplacementCharacters) {
    EXPECT_EQ(RtlText::ToCodePoints("a\xFF"
                                    "b"),
              U"a\uFFFDb");
    EXPECT_EQ(RtlText::ToCodePoints("\xC0\x80"), U"\uFFFD\uFFFD") << "overlong NUL";
    EXPECT_EQ(RtlText::DisplayForm("a\xFF", false), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine
