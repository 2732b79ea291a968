/*
 * Runs ParseFloat over a table of accepted and refused texts, where a refusal must be nullopt and
 * not zero.
 */
#include "engine/storage/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(DecimalText, ParseAcceptsOnlyOneDecimalNumber) {
    struct Case {
        const char* text;
        std::optional<float> value;
        const char* why;
    };
    // Values are compared without tolerance, so the last case needs the very same float back. In
    // "3,25" parsing stops at the comma after reading 3, and the text left over makes it a
    // refusal.
    const Case cases[] = {
        {"3.25", 3.25f, "plain"},
        {" 3.25\n", 3.25f, "surrounding white space"},
        {"+3", 3.0f, "a leading plus"},
        {"-0.5", -0.5f, "a leading minus"},
        {"1e3", 1000.0f, "an exponent"},
        {"3,25", std::nullopt, "a comma is never the decimal separator"},
        {"1,000", std::nullopt, "no grouping"},
        {"", std::nullopt, "empty"},
        {"+", std::nullopt, "a sign alone"},
        {"+-1", std::nullopt, "two signs"},
        {"12abc", std::nullopt, "trailing text"},
        {"1e99", std::nullopt, "out of float range"},
        {"0.21428572", 1.5f / 7, "the shortest round-trip text of a float reads back exactly"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFloat(c.text), c.value) << c.why;
}

}  // namespace
}  // namespace engine
