// The one rule for written numbers: every form it allows, every form it
// refuses, and the whole numbers.
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using numbers::Reading;

struct DecimalRow {
    const char *name;
    const char *text;
    Reading reading;
    double value; // when a Number
};

const DecimalRow kDecimals[] = {
    {"Plain", "0.5", Reading::Number, 0.5},
    {"Blanks", " \t-12.25 \t", Reading::Number, -12.25},
    {"Plus", "+3", Reading::Number, 3},
    {"MinusSign", "\xE2\x88\x92" "2", Reading::Number, -2},
    {"LeadingPoint", ".5", Reading::Number, 0.5},
    {"TrailingPoint", "5.", Reading::Number, 5},
    {"Exponent", "1e3", Reading::Number, 1000},
    {"SignedExponent", "+.5E+2", Reading::Number, 50},
    {"TooSmallIsZero", "1e-400", Reading::Number, 0},
    {"Denormal", "4.9e-324", Reading::Number, 4.9e-324},
    {"Empty", "", Reading::Empty, 0},
    {"OnlyBlanks", " \t ", Reading::Empty, 0},
    {"TooLarge", "-1e400", Reading::TooLarge, 0},
    {"Hexadecimal", "0x10", Reading::NotANumber, 0},
    {"HexadecimalUpper", "0X1A", Reading::NotANumber, 0},
    {"HexadecimalFloat", "0x1p-1", Reading::NotANumber, 0},
    {"Infinity", "inf", Reading::NotANumber, 0},
    {"SignedInfinity", "-infinity", Reading::NotANumber, 0},
    {"NotANumber", "nan", Reading::NotANumber, 0},
    {"Comma", "1,5", Reading::NotANumber, 0},
    {"TwoSigns", "--1", Reading::NotANumber, 0},
    {"SignAlone", "+", Reading::NotANumber, 0},
    {"PointAlone", ".", Reading::NotANumber, 0},
    {"ExponentWithoutDigits", "1e", Reading::NotANumber, 0},
    {"ExponentSignAlone", "1e+", Reading::NotANumber, 0},
    {"TextAfter", "0.5c", Reading::NotANumber, 0},
    {"TwoNumbers", "1 2", Reading::NotANumber, 0},
    {"BlankInside", "- 1", Reading::NotANumber, 0},
};

class Decimal : public testing::TestWithParam<DecimalRow> {};

TEST_P(Decimal, ReadsByTheRule)
{
    const DecimalRow &r = GetParam();
    double v = 777;
    EXPECT_EQ(numbers::readDecimal(r.text, v), r.reading);
    if (r.reading == Reading::Number) EXPECT_EQ(v, r.value);
    else EXPECT_EQ(v, 777) << "a refused text changed the value";
}

INSTANTIATE_TEST_SUITE_P(Texts, Decimal, testing::ValuesIn(kDecimals),
                         [](const testing::TestParamInfo<DecimalRow> &i) { return std::string(i.param.name); });

TEST(Decimal, MinusZeroKeepsItsSign)
{
    double v = 1;
    ASSERT_EQ(numbers::readDecimal("-0", v), Reading::Number);
    EXPECT_TRUE(std::signbit(v));
}

struct WholeRow {
    const char *name;
    const char *text;
    Reading reading;
    long long value;
};

const WholeRow kWholes[] = {
    {"Plain", "640", Reading::Number, 640},
    {"Signs", " -5 ", Reading::Number, -5},
    {"MinusSign", "\xE2\x88\x92" "7", Reading::Number, -7},
    {"Largest", "9223372036854775807", Reading::Number, 9223372036854775807ll},
    {"Smallest", "-9223372036854775808", Reading::Number, -9223372036854775807ll - 1},
    {"PastTheLargest", "9223372036854775808", Reading::TooLarge, 0},
    {"FarPast", "123456789012345678901234567890", Reading::TooLarge, 0},
    {"Empty", "", Reading::Empty, 0},
    {"Hexadecimal", "0x10", Reading::NotANumber, 0},
    {"Fraction", "2.5", Reading::NotANumber, 0},
    {"Exponent", "1e3", Reading::NotANumber, 0},
    {"SignAlone", "-", Reading::NotANumber, 0},
};

class Whole : public testing::TestWithParam<WholeRow> {};

TEST_P(Whole, ReadsByTheRule)
{
    const WholeRow &r = GetParam();
    long long v = 777;
    EXPECT_EQ(numbers::readWhole(r.text, v), r.reading);
    if (r.reading == Reading::Number) EXPECT_EQ(v, r.value);
    else EXPECT_EQ(v, 777);
}

INSTANTIATE_TEST_SUITE_P(Texts, Whole, testing::ValuesIn(kWholes),
                         [](const testing::TestParamInfo<WholeRow> &i) { return std::string(i.param.name); });

TEST(TypedSpeed, IsTheSpeedControlsRange)
{
    EXPECT_TRUE(numbers::kTypedSpeed.holds(0.98));
    EXPECT_TRUE(numbers::kTypedSpeed.holds(-0.98));
    EXPECT_FALSE(numbers::kTypedSpeed.holds(0.99));
    EXPECT_FALSE(numbers::kTypedSpeed.holds(std::nan("")));
}

} // namespace

// ---- Writing -------------------------------------------------------------

struct WrittenRow {
    const char *name;
    double value;
    const char *text; // the expected text where it is known, or null
};

const WrittenRow kWritten[] = {
    {"EightTenths", 0.8, "0.8"},
    {"TenthPlusTwoTenths", 0.1 + 0.2, "0.30000000000000004"},
    {"SineOfPiTimesMinusOne", -9.797174393178826e-16, "-9.797174393178826e-16"},
    {"Tiny", 1e-300, "1e-300"},
    {"SmallestSubnormal", std::nextafter(0.0, 1.0), "5e-324"},
    {"LargestSubnormal", std::nextafter(2.2250738585072014e-308, 0.0), nullptr},
    {"SmallestNormal", 2.2250738585072014e-308, "2.2250738585072014e-308"},
    {"Largest", 1.7976931348623157e308, "1.7976931348623157e+308"},
    {"MinusTwelveAndAHalf", -12.5, "-12.5"},
    {"Whole", 45.0, "45"},
    {"Zero", 0.0, "0"},
    {"MinusZero", -0.0, "-0"},
    {"OneThird", 1.0 / 3.0, "0.3333333333333333"},
    {"JustAboveOne", std::nextafter(1.0, 2.0), "1.0000000000000002"},
};

class Written : public testing::TestWithParam<WrittenRow> {};

TEST_P(Written, ReadsBackExactlyAndNoShorterTextDoes)
{
    const WrittenRow &r = GetParam();
    const std::string text = numbers::writeDecimal(r.value);
    if (r.text) {
        EXPECT_EQ(text, r.text);
    }
    double back = 777;
    ASSERT_EQ(numbers::readDecimal(text, back), Reading::Number) << text;
    EXPECT_EQ(std::memcmp(&back, &r.value, sizeof back), 0) << text << " reads back as another double";
    // One significant digit fewer, rounded to the nearest, is another double.
    int digits = 0;
    for (char c : text.substr(0, text.find_first_of("eE")))
        if (c >= '0' && c <= '9' && (digits > 0 || c != '0')) ++digits;
    if (digits > 1) {
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*e", digits - 2, r.value);
        double v = 0;
        // Beyond the largest double it is no double at all.
        const bool same = numbers::readDecimal(shorter, v) == Reading::Number && v == r.value;
        EXPECT_FALSE(same) << shorter << " is shorter and reads back the same";
    }
}

INSTANTIATE_TEST_SUITE_P(Doubles, Written, testing::ValuesIn(kWritten),
                         [](const testing::TestParamInfo<WrittenRow> &i) { return std::string(i.param.name); });

// ---- Written for people -------------------------------------------------------

struct FixedRow {
    const char *name;
    double value;
    int decimals;
    numbers::Fixed how;
    const char *text;
};

const FixedRow kFixed[] = {
    {"Speed", 0.5, 3, {.plus = true}, "+0.500"},
    {"NegativeSpeed", -0.46, 3, {.plus = true}, "-0.460"},
    {"TinyNegativeShowsAsZeroWithoutMinus", -0.0001, 3, {.plus = true}, "+0.000"},
    {"MinusZero", -0.0, 2, {}, "0.00"},
    {"MinusZeroWithPlus", -0.0, 2, {.plus = true}, "+0.00"},
    {"WholeDegrees", 89.6, 0, {}, "90"},
    {"NegativeUnderAHalfIsZero", -0.4, 0, {}, "0"},
    {"NegativeDegrees", -30.0, 0, {}, "-30"},
    {"Time", 12.345, 2, {}, "12.35"},
    {"TrimmedHalf", -12.5, 4, {.trim = true}, "-12.5"},
    {"TrimmedWhole", 1e9, 4, {.trim = true}, "1000000000"},
    {"TrimmedTinyIsZero", -0.00001, 4, {.trim = true}, "0"},
    {"TrimmedRounded", 0.123456789, 4, {.trim = true}, "0.1235"},
    {"MinusSign", -0.98, 3, {.minus = "\xE2\x88\x92"}, "\xE2\x88\x92" "0.980"},
};

class Fixed : public testing::TestWithParam<FixedRow> {};

TEST_P(Fixed, WritesAsPeopleReadIt)
{
    const FixedRow &r = GetParam();
    EXPECT_EQ(numbers::writeFixed(r.value, r.decimals, r.how), r.text);
    // What the text says reads back as the value to the last digit shown.
    std::string text = r.text;
    if (text.rfind("\xE2\x88\x92", 0) == 0) text.replace(0, 3, "-");
    double back = 0;
    ASSERT_EQ(numbers::readDecimal(text, back), Reading::Number) << text;
    EXPECT_LE(std::fabs(back - r.value), 0.5 * std::pow(10.0, -r.decimals) + 1e-12) << text;
}

INSTANTIATE_TEST_SUITE_P(Numbers, Fixed, testing::ValuesIn(kFixed),
                         [](const testing::TestParamInfo<FixedRow> &i) { return std::string(i.param.name); });
