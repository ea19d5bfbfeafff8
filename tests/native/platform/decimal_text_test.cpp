/*
 * Checks how the platform's decimal readers take a number from the front of a text: ReadDecimal
 * and ReadDecimalFloat for real numbers, ReadDecimalInt for 32-bit integers, and HasDecimal for
 * whether a number is there. Tables of texts and character limits pin down where reading stops,
 * what counts as zero and where values saturate. Comparisons are exact, with no tolerance.
 */
#include "platform/decimal_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

struct Decimal_Case {
    const char* text;
    // Counts from the start of the text, leading blanks and sign included: "  -12" cut at 3 leaves
    // only "  -".
    size_t maxChars;
    double expected;
};

TEST(DecimalText, ReadsTheLeadingNumberOnly) {
    const Decimal_Case cases[] = {
        {"1e5", 20, 1e5},
        {"-.5x", 20, -0.5},
        {" +2.5E-3", 20, 2.5e-3},
        {"\t12.75 dB", 20, 12.75},
        {"5.", 20, 5.0},
        {"7e", 20, 7.0},          // an exponent without digits is not part of the number
        {"7e+", 20, 7.0},
        {"3E2x", 20, 300.0},
        {"inf", 20, 0.0},
        {"-infinity", 20, 0.0},
        {"nan", 20, 0.0},
        {"NAN(1)", 20, 0.0},
        {"0x10", 20, 0.0},        // hexadecimal stops at the x
        {"", 20, 0.0},
        {".", 20, 0.0},
        {"-", 20, 0.0},
        {"+.e5", 20, 0.0},
        {"abc", 20, 0.0},
        {"1234567890", 4, 1234.0},  // an overlong field reads as its limit cuts it
        {"  -12", 3, -0.0},         // the limit falls before the digits
        {"1e-400", 20, 0.0},
        {"0.000", 20, 0.0},
        {"340282346638528859811704183484516925440", 60, FLT_MAX},
    };
    for (const auto& c : cases) {
        // Plain double equality treats -0.0 and 0.0 as equal, so the sign of a zero result is not
        // checked.
        EXPECT_EQ(ReadDecimal(c.text, c.maxChars), c.expected) << '"' << c.text << '"';
    }
}

TEST(DecimalText, BeyondTheFloatRangeIsTheLargestFloat) {
    // The last text has a tiny mantissa, yet its exponent of 400 still carries the value far past
    // FLT_MAX, about 3.4e38.
    const char* huge[] = {"1e39", "1e999999999999", "99999999999999999999999999999999999999999",
                          "0.0000000000000000000000000000001e400"};
    for (const char* text : huge) {
        EXPECT_EQ(ReadDecimal(text, 100), FLT_MAX) << text;
        EXPECT_TRUE(std::isfinite(ReadDecimalFloat(text, 100))) << text;
        EXPECT_EQ(ReadDecimalFloat(text, 100), FLT_MAX) << text;
    }
    EXPECT_EQ(ReadDecimal("-1e39", 10), -FLT_MAX);
    // Too small a value becomes zero, even with an exponent that would itself overflow an int.
    EXPECT_EQ(ReadDecimal("1e-999999999999", 100), 0.0);
}

TEST(DecimalText, FloatsRoundCorrectly) {
    EXPECT_EQ(ReadDecimalFloat("0.1", 10), 0.1f);
    EXPECT_EQ(ReadDecimalFloat("25.0", 10), 25.0f);
    EXPECT_EQ(ReadDecimal("0.1", 10), 0.1);
    // The smallest normal double lies far below the float range and still reads exactly: only
    // large values are clamped to floats.
    EXPECT_EQ(ReadDecimal("2.2250738585072014e-308", 40), 2.2250738585072014e-308);
}

TEST(DecimalText, IntegersSaturateAtThirtyTwoBits) {
    struct Int_Case {
        const char* text;
        int32_t expected;
    };
    // Reading stops at a point or an e, so "12.9" gives 12 and "1e5" gives 1. Leading zeros do not
    // count towards overflow.
    const Int_Case cases[] = {
        {"42", 42},          {" -17 Hz", -17},       {"12.9", 12},
        {"1e5", 1},          {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-99999999999", INT32_MIN}, {"99999999999", INT32_MAX},
        {"00000000000000000000007", 7}, {"x1", 0}, {"", 0}, {"+", 0}, {"0x10", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDecimalInt(c.text, 40), c.expected) << c.text;
    EXPECT_EQ(ReadDecimalInt("123456", 3), 123);
    EXPECT_EQ(ReadDecimalInt(nullptr, 3), 0);
}

TEST(DecimalText, TellsWhetherThereIsANumber) {
    EXPECT_TRUE(HasDecimal(" 0", 5));
    EXPECT_TRUE(HasDecimal("-.5", 5));
    EXPECT_FALSE(HasDecimal("nan", 5));
    EXPECT_FALSE(HasDecimal("", 5));
    // The limit of 3 covers just the three blanks, so the 7 is out of reach.
    EXPECT_FALSE(HasDecimal("   7", 3));
}

}  // namespace
