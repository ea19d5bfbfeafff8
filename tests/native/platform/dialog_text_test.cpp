#include "platform/dialog_text.h"

#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(DialogText, AReadKeepsTheLimitAndNeverMoreThanTheFieldHolds) {
    struct Case {
        size_t fieldBytes;
        size_t maxChars;
        size_t kept;
    };
    const Case cases[] = {
        {11, 9, 9},        // the 11-byte driver fields limited to 9 characters
        {11, 19, 10},      // a limit beyond the field: the field's room decides
        {11, 10, 10},
        {5, 4, 4},         // the 4-character port text
        {1, 9, 0},         // room for the terminator only
        {2048, 2046, 2046},
    };
    const std::string typed(3000, '7');
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fieldBytes << " bytes, limit " << c.maxChars);
        EXPECT_EQ(FieldChars(c.fieldBytes, c.maxChars), c.kept);
        std::string field(c.fieldBytes + 8, '#');  // bytes past the field stay untouched
        EXPECT_EQ(CopyFieldText(field.data(), c.fieldBytes, typed.c_str(), c.maxChars), c.kept);
        EXPECT_EQ(std::strlen(field.c_str()), c.kept);
        EXPECT_EQ(field.substr(c.fieldBytes), std::string(8, '#'));
    }
    EXPECT_EQ(FieldChars(0, 9), 0u);
}

TEST(DialogText, ACopyTerminatesAndClearsTheRestOfTheField) {
    char field[11];
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(CopyFieldText(field, "12.5", 9), 4u);
    EXPECT_STREQ(field, "12.5");
    for (size_t i = 4; i < sizeof field; ++i) EXPECT_EQ(field[i], '\0') << i;

    EXPECT_EQ(CopyFieldText(field, "ABCDEFGHIJKL", 9), 9u);   // twelve typed, nine kept
    EXPECT_STREQ(field, "ABCDEFGHI");
    EXPECT_EQ(CopyFieldText(field, nullptr, 9), 0u);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(CopyFieldText(field, "abc", 0), 0u);
    EXPECT_STREQ(field, "");
}

TEST(DialogText, ACopyMayReadFromItsOwnField) {
    char field[11] = "123456789";
    EXPECT_EQ(CopyFieldText(field, field + 2, 9), 7u);
    EXPECT_STREQ(field, "3456789");
}

TEST(DialogText, NumbersAreFormattedWholeThenCutToTheField) {
    struct Case {
        const char* format;
        double value;
        size_t fieldBytes;
        size_t maxChars;
        const char* shown;
    };
    const Case cases[] = {
        {"%f", 1.5, 64, 9, "1.500000"},
        {"%f", -12.25, 64, 9, "-12.25000"},
        {"%f", 1234567.0, 64, 9, "1234567.0"},      // the decimals fall off, not the digits
        {"%f", FLT_MAX, 64, 9, "340282346"},
        {"%f", -FLT_MAX, 11, 19, "-340282346"},   // the field's room decides
        {"%.1f", 1000.04, 64, 9, "1000.0"},
        {"%.0f", 3.0, 5, 4, "3"},
        {"%.0f", 123456.0, 5, 4, "1234"},
        {"[Node %.0f]", 12.0, 64, 63, "[Node 12]"},
        {"%.4f", 0.1 * 34.4, 64, 63, "3.4400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " of " << c.value);
        char field[64];
        const size_t kept = FormatField(field, c.fieldBytes, c.maxChars, c.format, c.value);
        EXPECT_STREQ(field, c.shown);
        EXPECT_EQ(kept, std::strlen(c.shown));
    }
}

TEST(DialogText, TheLargestFloatIsFormattedInFull) {
    // "%f" of the largest float is 39 digits, a point and six decimals: a field as long shows
    // every digit, where a short formatting buffer would have lost the tail.
    char field[64];
    EXPECT_EQ(FormatField(field, 60, "%f", FLT_MAX), 46u);
    EXPECT_STREQ(field, "340282346638528859811704183484516925440.000000");
    EXPECT_EQ(FormatField(field, 60, "%f", -FLT_MAX), 47u);
    EXPECT_EQ(field[0], '-');

    char wide[400];
    EXPECT_EQ(FormatField(wide, sizeof wide - 1, "%f", DBL_MAX), 316u);
    EXPECT_EQ(std::strspn(wide, "0123456789"), 309u);
}

TEST(DialogText, AVerdictAcceptsOrNamesItsMessageAndControl) {
    EXPECT_TRUE(Accept().Accepted());
    const Dialog_Verdict refused = Refuse("Option NOT Applicable To Linkwitz Filters", 1509);
    EXPECT_FALSE(refused.Accepted());
    EXPECT_STREQ(refused.message, "Option NOT Applicable To Linkwitz Filters");
    EXPECT_EQ(refused.control, 1509);
}

}  // namespace
