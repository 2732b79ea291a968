/*
 * Pins the exact text that the number conversions and the composite formatter produce. The bigger
 * tests are tables: each row holds an input and its expected string, and one loop compares them,
 * so a new case is usually just a new row. Default text, round-trip text, explicit formats and
 * composite patterns are checked in turn. The last test changes the process-wide numeric locale
 * and has to put it back, because the other tests share that state.
 */
#include "engine/math/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(NumberFormatTest, DefaultTextHasSevenSignificantDigitsForFloats) {
    struct Case {
        // Being float, this field selects the float overload and its seven-digit limit; as a
        // double the same rows would be printed with up to fifteen digits.
        float value;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {20.0f, "20", "whole numbers without a point"},
        {2.5f, "2.5", "trailing zeros dropped"},
        {-10.0f, "-10", "negative"},
        {0.1f, "0.1", "binary noise below the seventh digit hidden"},
        {0.1f + 0.2f, "0.3", "sums read as written"},
        {0.3f + 0.6f, "0.9", "0.90000004 in full"},
        {1.5f / 7.0f, "0.2142857", "seven significant digits"},
        {2.25f, "2.25", "exact value kept"},
        {0.0f, "0", "zero"},
        {-0.0f, "0", "negative zero has no sign"},
        {1e-5f, "0.00001", "rounding carries into a new digit"},
        {1.5e-7f, "1.5E-07", "very small in exponent form"},
        {1e20f, "1E+20", "very large in exponent form"},
        {1234567.0f, "1234567", "seven digits still positional"},
        {123456789.0f, "1.234568E+08", "more than seven integer digits"},
    };
    // The 1e-5f row is stored as roughly 9.9999997E-06; cut to seven digits it carries to 1E-05,
    // an exponent still inside the positional range.
    for (const Case& c : cases) EXPECT_EQ(ToString(c.value), c.text) << c.why;
    EXPECT_EQ(ToString(0.1), "0.1");
    EXPECT_EQ(ToString(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(ToString(0.1 + 0.2), "0.3");
    EXPECT_EQ(ToString(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(ToString(-std::numeric_limits<double>::infinity()), "-Infinity");
    // An int matches the integral template exactly, which widens it to long long before calling
    // the plain overload.
    EXPECT_EQ(ToString(42), "42");
    EXPECT_EQ(ToString(-7L), "-7");
    // This is 2^64 - 1, which a detour through a signed type would turn into -1.
    EXPECT_EQ(ToString(18446744073709551615ull), "18446744073709551615");
}

TEST(NumberFormatTest, RoundTripTextIsShortestExact) {
    EXPECT_EQ(ToRoundTripString(1.5f / 7.0f), "0.21428572");
    EXPECT_EQ(ToRoundTripString(0.1f), "0.1");
    EXPECT_EQ(ToRoundTripString(0.3f + 0.6f), "0.90000004");
    EXPECT_EQ(ToRoundTripString(1.0 / 3.0), "0.3333333333333333");
    // The nearest float is 123456792, and eight digits, 1.2345679E+08, are enough to identify it,
    // so the last place is filled with a zero.
    EXPECT_EQ(ToRoundTripString(123456789.0f), "123456790");
    EXPECT_EQ(ToRoundTripString(1e20f), "1E+20");
    EXPECT_EQ(ToRoundTripString(-0.0), "0");
    EXPECT_EQ(ToString(1.5f / 7.0f, "R"), "0.21428572");
    // std::stof reads the decimal point of the current C locale, so this loop needs one that uses
    // '.'.
    for (const float f : {3.14159274f, 1e-30f, 65504.0f, 0.333333343f}) {
        EXPECT_EQ(std::stof(ToRoundTripString(f)), f) << ToRoundTripString(f);
    }
}

TEST(NumberFormatTest, FormatsRoundHalvesAwayFromZeroOnTheExactValue) {
    struct Case {
        // Rows are doubles, and the type decides near-ties: 2.35 lies just above the tie as a
        // double but just below it as a float, hence the separate float checks after the loop.
        double value;
        const char* format;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {2.25, "F1", "2.3", "exact binary tie rounds up, not to even"},
        {2.35, "F1", "2.4", "2.35 as a double is just above the tie"},
        {0.125, "F2", "0.13", "exact tie"},
        {-2.25, "F1", "-2.3", "away from zero when negative"},
        {-0.04, "F1", "0.0", "rounded zero has no sign"},
        {9.96, "F1", "10.0", "carry into a new digit"},
        {3.14159, "F", "3.14", "F alone is two decimals"},
        {7.0, "F0", "7", "no decimal point with zero places"},
        {2.5, "0", "3", "custom whole number, half up"},
        {-2.5, "0", "-3", "custom whole number, half away from zero"},
        {7.0, "00", "07", "padded"},
        {123.0, "00", "123", "never truncated"},
        {0.05, "0.0", "0.1", "0.05 as a double is just above the tie"},
        {3.0, "0.0", "3.0", "required decimal"},
        {0.0, "#.0", ".0", "hash drops the zero integer"},
        {21.449, "#.0", "21.4", "hash keeps significant digits"},
        {2.5, "0.##", "2.5", "optional decimals dropped when zero"},
        {2.0, "0.##", "2", "no point when no decimals remain"},
        {59.4, "0°", "59°", "literal suffix"},
        {5.0, "D2", "05", "D on a float rounds to a whole number first"},
        {1234.5678, "G6", "1234.57", "significant digits"},
        {1234.5678, "G", "1234.5678", "G alone is the default text"},
        {0.125, "G2", "0.13", "significant-digit ties round away from zero too"},
        {1234.5, "N0", "1234.5", "unimplemented standard formats read as the default text"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToString(c.value, c.format), c.text) << c.why;
    EXPECT_EQ(ToString(2.25f, "F1"), "2.3") << "2.25f is an exact tie too";
    EXPECT_EQ(ToString(2.35f, "F1"), "2.3") << "2.35f is just below the tie";
    EXPECT_EQ(ToString(5, "D2"), "05");
    EXPECT_EQ(ToString(-5, "D3"), "-005");
    EXPECT_EQ(ToString(5, "F1"), "5.0");
    EXPECT_EQ(ToString(1234567, "0"), "1234567");
    // The magnitude of this value does not fit in long long, so negating it before printing the
    // digits would overflow.
    EXPECT_EQ(ToString(std::numeric_limits<long long>::min(), "D"), "-9223372036854775808");
    // Only the length is compared: one leading digit plus 300 more. The stored double is not
    // exactly 10^300, so its later digits are not all zeros.
    EXPECT_EQ(ToString(1e300, "F0").size(), 301u) << "huge values print all their digits";
    EXPECT_EQ(ToString(5e-324, "F3"), "0.000");
}

TEST(NumberFormatTest, CompositeFormat) {
    struct Case {
        // Holds an owned string, since Format runs while the table is being built and its
        // arguments may be temporaries, such as std::string("x"), that are gone by the time the
        // loop runs.
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {Format("{0} از {1}", 3, 10), "3 از 10"},
        {Format("{0:00}:{1:00}", 4, 7), "04:07"},
        {Format("{0:F1} N", 2.25f), "2.3 N"},
        {Format("{1:0}N {0}", 1.5f, 2.5), "3N 1.5"},
        {Format("{0:D2}", 3), "03"},
        {Format("{0}{0}", "ab"), "abab"},
        {Format("{0} {1} {2}", std::string("x"), 'y', true), "x y True"},
        {Format("{{{0}}}", 5), "{5}"},
        {Format("[{0,4}] [{0,-4}]", 7), "[   7] [7   ]"},
        {Format("[{0,3}]", "دو"), "[ دو]"},
        {Format("{2} and {x} and {0:F1", 1), "{2} and {x} and {0:F1"},
        {Format("no items"), "no items"},
    };
    // The Persian row shows that width counts characters, not bytes: two letters take four bytes
    // in UTF-8, yet width 3 still adds one space.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(NumberFormatTest, IgnoresTheProcessLocale) {
    // A null locale name only queries the current setting. The result is copied because a later
    // setlocale call may overwrite the returned string.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so the skip path has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // Conversions run under the comma locale, but the checks wait until it is restored, so a
    // failing check cannot leave the changed locale behind.
    const std::string fixed = ToString(2.25, "F2");
    const std::string shortest = ToString(2.5f);
    const std::string roundTrip = ToRoundTripString(0.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(fixed, "2.25");
    EXPECT_EQ(shortest, "2.5");
    EXPECT_EQ(roundTrip, "0.25");
}

}  // namespace
}  // namespace engine
