/*
 * Checks hex colour parsing, the inputs it must refuse, the way back to text, and blending. Parsed
 * colours are mostly compared as bytes, which hides the float error of dividing by 255.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ColorTest, ParsesHtmlColourText) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    const Case cases[] = {
        {"#C25C82", {0xC2, 0x5C, 0x82, 0xFF}}, {"#FFFFFF", {255, 255, 255, 255}},
        {"#c25c82", {0xC2, 0x5C, 0x82, 0xFF}}, {"#3366FF80", {0x33, 0x66, 0xFF, 0x80}},
        {"#F0A", {0xFF, 0x00, 0xAA, 0xFF}},    {"#F0A8", {0xFF, 0x00, 0xAA, 0x88}},
        {"#00000000", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto parsed = ColorUtility::TryParseHtmlString(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(Color32(*parsed), c.expected) << c.text;
    }
    // 0xC2 is 12 * 16 + 2 = 194.
    EXPECT_FLOAT_EQ(ColorUtility::TryParseHtmlString("#C25C82")->r, 194.0f / 255.0f);
}

TEST(ColorTest, RejectsBadHtmlColourText) {
    // Only "#C25C8G" has both the leading mark and a valid length, so it alone reaches the digit
    // check; the others fail earlier.
    const char* bad[] = {"",         "#",           "C25C82", "#C25C8", "#C25C8G", "# C25C82",
                         "#C25C82 ", "#C25C82FF00", "red",    "#12345", "##123456"};
    for (const char* text : bad) EXPECT_FALSE(ColorUtility::TryParseHtmlString(text).has_value()) << text;
}

TEST(ColorTest, HtmlTextRoundTrips) {
    const Color c = *ColorUtility::TryParseHtmlString("#3366FF80");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(c), "3366FF");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(c), "3366FF80");
    // The clamp gives 255 and 0, and 0.5 rounds to 128, which is 80 in hex.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB({2.0f, -1.0f, 0.5f}), "FF0080") << "components clamp";
}

TEST(ColorTest, LerpClampsAndBytesRound) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4.0f), Color::white());
    EXPECT_EQ(Color::LerpUnclamped(Color::clear(), Color(0.2f, 0, 0, 0), 2.0f), Color(0.4f, 0, 0, 0));
    EXPECT_EQ(Color32(Color(0.5f, 1.2f, -3.0f, 1.0f)), Color32(128, 255, 0, 255));
    // Alpha and red land on 127.5 and round up to 128; 100 and 10 halve exactly.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(128, 50, 5, 128));
}

}  // namespace
}  // namespace engine
