/*
 * Pins down how numbers are written and read as text. Tables of cases cover general, which picks
 * the shortest suitable form, fixed, which follows a pattern, and the parsers, which return an
 * empty optional for text they refuse. The sweeps at the end join the two directions: a value is
 * written, read back and written again, and the two texts must agree. Writing rounds to seven
 * digits for a float and fifteen for a double, so the texts are compared and not the values.
 */
#include "text/number_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace cruscotto::numbers {
namespace {

constexpr float floatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float floatInf = std::numeric_limits<float>::infinity();
constexpr float floatMax = std::numeric_limits<float>::max();
constexpr float floatTiny = std::numeric_limits<float>::denorm_min();

// The type of value picks the overload under test: a float here, a double in DoubleText, each with
// its own number of digits.
struct FloatText {
    float value;
    const char* text;
};

class GeneralFloat : public testing::TestWithParam<FloatText> {};

TEST_P(GeneralFloat, Prints) { EXPECT_EQ(general(GetParam().value), GetParam().text); }

// Seven significant digits at most, with trailing zeros dropped and no sign on zero. The exponent
// form starts below 0.0001 and from 1E+07 up, judged after rounding: 0.000099999997 rounds to
// 0.0001 and stays plain. The halves tell the rounding rule apart from ties to even, which would
// turn 1234568.5 into 1234568 and not 1234569.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralFloat,
    testing::Values(FloatText{0.0f, "0"}, FloatText{-0.0f, "0"}, FloatText{351, "351"},
                    FloatText{315, "315"}, FloatText{0.7f, "0.7"}, FloatText{0.1f, "0.1"},
                    FloatText{42.499f, "42.499"}, FloatText{12.501f, "12.501"},
                    // The map box edges as the tile computes them, in single precision.
                    FloatText{12.5f - 0.001f, "12.499"}, FloatText{42.5f + 0.001f, "42.501"},
                    FloatText{324.9f, "324.9"}, FloatText{-1.5f, "-1.5"},
                    FloatText{1.0f / 3, "0.3333333"}, FloatText{2.0f / 3, "0.6666667"},
                    FloatText{123456.7f, "123456.7"}, FloatText{0.001f, "0.001"},
                    FloatText{0.0001f, "0.0001"}, FloatText{0.00012345678f, "0.0001234568"},
                    // Exponent boundaries, on the exponent of the rounded value.
                    FloatText{0.00001f, "1E-05"}, FloatText{0.000015f, "1.5E-05"},
                    FloatText{0.0000999999f, "9.99999E-05"}, FloatText{0.000099999997f, "0.0001"},
                    FloatText{1234567, "1234567"}, FloatText{9999999, "9999999"},
                    // 9999999.5 has no float of its own: the literal is 10000000.
                    FloatText{9999999.5f, "1E+07"}, FloatText{10000000, "1E+07"},
                    FloatText{12345678, "1.234568E+07"}, FloatText{-12345678, "-1.234568E+07"},
                    FloatText{99999999.0f, "1E+08"}, FloatText{16777215, "1.677722E+07"},
                    FloatText{1e10f, "1E+10"}, FloatText{floatMax, "3.402823E+38"},
                    FloatText{floatTiny, "1.401298E-45"},
                    FloatText{std::numeric_limits<float>::min(), "1.175494E-38"},
                    // Exact halves at the seventh digit go away from zero.
                    FloatText{1234567.5f, "1234568"}, FloatText{1234568.5f, "1234569"},
                    FloatText{-1234568.5f, "-1234569"}, FloatText{12345665.0f, "1.234567E+07"},
                    FloatText{floatNaN, "NaN"}, FloatText{floatInf, "Infinity"},
                    FloatText{-floatInf, "-Infinity"}));

struct DoubleText {
    double value;
    const char* text;
};

class GeneralDouble : public testing::TestWithParam<DoubleText> {};

TEST_P(GeneralDouble, Prints) { EXPECT_EQ(general(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralDouble,
    testing::Values(DoubleText{0.0, "0"}, DoubleText{-0.0, "0"}, DoubleText{0.1, "0.1"},
                    DoubleText{0.1 + 0.2, "0.3"}, DoubleText{-2.5, "-2.5"},
                    DoubleText{1.0 / 3, "0.333333333333333"},
                    DoubleText{double(0.7f), "0.699999988079071"},
                    DoubleText{123456789012345.0, "123456789012345"}, DoubleText{1e15, "1E+15"},
                    DoubleText{999999999999999.9, "1E+15"},
                    DoubleText{1234567890123456.0, "1.23456789012346E+15"},
                    DoubleText{0.0001, "0.0001"}, DoubleText{0.00001, "1E-05"},
                    DoubleText{1e-300, "1E-300"},
                    DoubleText{std::numeric_limits<double>::max(), "1.79769313486232E+308"},
                    DoubleText{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
                    DoubleText{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                    DoubleText{-std::numeric_limits<double>::infinity(), "-Infinity"}));

struct FixedFloatCase {
    float value;
    const char* pattern;
    const char* text;
};

class FixedFloat : public testing::TestWithParam<FixedFloatCase> {};

TEST_P(FixedFloat, Prints) {
    EXPECT_EQ(fixed(GetParam().value, GetParam().pattern), GetParam().text);
}

// Rounding happens twice: first to seven digits, then to the places of the pattern. So 1.005f, a
// little below 1.005 in binary, becomes 1.005 first and then 1.01. The zeros before the point are
// a minimum width that leaves out the minus sign, and larger numbers run past it. A value that
// rounds to zero loses its sign, and under "###" it prints nothing at all. NaN and the infinities
// ignore the pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedFloat,
    testing::Values(
        // Odometer: metres / 1000.
        FixedFloatCase{12345.0f / 1000.0f, "0000.00", "0012.35"},
        FixedFloatCase{12.345f, "0000.00", "0012.35"}, FixedFloatCase{0, "0000.00", "0000.00"},
        FixedFloatCase{12345.678f, "0000.00", "12345.68"},
        FixedFloatCase{9999.995f, "0000.00", "10000.00"},
        FixedFloatCase{1e10f, "0000.00", "10000000000.00"},
        // Half away from zero, taken on the 7-digit form: 1.005f is 1.00499999... in binary.
        FixedFloatCase{1.005f, "0000.00", "0001.01"}, FixedFloatCase{2.675f, "0.00", "2.68"},
        // Seven digits only: the float 123456792 shows as 123456800.
        FixedFloatCase{123456789.0f, "0", "123456800"},
        // Speed.
        FixedFloatCase{57.4f, "000", "057"}, FixedFloatCase{57.5f, "000", "058"},
        FixedFloatCase{130, "000", "130"}, FixedFloatCase{0.5f, "000", "001"},
        FixedFloatCase{2.5f, "0", "3"}, FixedFloatCase{-2.5f, "0", "-3"},
        FixedFloatCase{-0.5f, "00", "-01"}, FixedFloatCase{-0.4f, "00", "00"},
        // Coordinates.
        FixedFloatCase{42.5f, "00.0000", "42.5000"},
        FixedFloatCase{-73.9857f, "00.0000", "-73.9857"},
        FixedFloatCase{12.49215f, "00.0000", "12.4922"},
        FixedFloatCase{-0.00001f, "00.0000", "00.0000"},
        FixedFloatCase{0.00005f, "00.0000", "00.0001"},
        FixedFloatCase{99.99995f, "00.0000", "100.0000"},
        FixedFloatCase{-151.2f, "00.0000", "-151.2000"}, FixedFloatCase{42.6f, "###", "43"},
        FixedFloatCase{-74.0f, "###", "-74"}, FixedFloatCase{0.4f, "###", ""},
        FixedFloatCase{-0.4f, "###", ""}, FixedFloatCase{floatNaN, "000", "NaN"},
        FixedFloatCase{floatInf, "0000.00", "Infinity"},
        FixedFloatCase{-floatInf, "00", "-Infinity"}));

// A double keeps what a float cannot: the odometer at 200,000 km still shows its last 10 m.
TEST(FixedDouble, PrintsFifteenDigits) {
    // Cut to seven digits first, as a float is, both of these would print 200000.00; with fifteen,
    // the 0.0055 still rounds up and the 0.0045 down.
    EXPECT_EQ(fixed(200000.0055, "0000.00"), "200000.01");
    EXPECT_EQ(fixed(200000.0045, "0000.00"), "200000.00");
    EXPECT_EQ(fixed(12.345, "0000.00"), "0012.35");
    // Rounds to zero, so the minus sign goes.
    EXPECT_EQ(fixed(-0.004, "0000.00"), "0000.00");
}

struct FixedIntCase {
    int value;
    const char* pattern;
    const char* text;
};

class FixedInt : public testing::TestWithParam<FixedIntCase> {};

TEST_P(FixedInt, Prints) {
    EXPECT_EQ(fixed(GetParam().value, GetParam().pattern), GetParam().text);
}

// Integers keep all their digits, unlike floats: INT_MAX taken to seven digits would end in 4000.
// INT_MIN is here because its magnitude does not fit an int, so an implementation that negates it
// as an int would overflow. A pattern with decimals fills them with zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedInt,
    testing::Values(FixedIntCase{7, "00", "07"}, FixedIntCase{-5, "00", "-05"},
                    FixedIntCase{123, "00", "123"}, FixedIntCase{0, "00", "00"},
                    FixedIntCase{100, "00", "100"}, FixedIntCase{2024, "0000", "2024"},
                    FixedIntCase{7, "0000", "0007"}, FixedIntCase{1000, "0000", "1000"},
                    FixedIntCase{5, "0000.00", "0005.00"}, FixedIntCase{0, "###", ""},
                    FixedIntCase{-74, "###", "-74"}, FixedIntCase{42, "###", "42"},
                    FixedIntCase{100, "###", "100"}, FixedIntCase{-1, "###", "-1"},
                    FixedIntCase{INT_MIN, "0", "-2147483648"},
                    FixedIntCase{INT_MAX, "000", "2147483647"}));

// The patterns accepted in the tables above are zeros, zeros with a point and more zeros, and
// exactly "###". Both overloads must refuse the rest, shorter runs of # included, and the streamed
// pattern tells which one failed.
TEST(Fixed, RejectsUnknownPatterns) {
    for (const char* pattern : {"", "#", "##", "0.", ".0", "0#", "00.0x", "0,0", "#.00", "x"}) {
        EXPECT_THROW(fixed(1.5f, pattern), std::invalid_argument) << pattern;
        EXPECT_THROW(fixed(1, pattern), std::invalid_argument) << pattern;
    }
}

// An empty value means that the text must be refused.
struct Int32Case {
    const char* text;
    std::optional<std::int32_t> value;
};

class ParseInt32 : public testing::TestWithParam<Int32Case> {};

TEST_P(ParseInt32, Reads) { EXPECT_EQ(parseInt32(GetParam().text), GetParam().value); }

// White space may surround the number but not split it, and a single sign must touch the digits.
// Leading zeros don't count towards the size, so a long text can still hold 42. One past either
// limit is refused, not clamped or wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseInt32,
    testing::Values(Int32Case{"0", 0}, Int32Case{"42", 42}, Int32Case{" 45 ", 45},
                    Int32Case{"\t-7\r\n", -7}, Int32Case{"+8", 8}, Int32Case{"-0", 0},
                    Int32Case{"0000000000000042", 42}, Int32Case{"2147483647", INT32_MAX},
                    Int32Case{"-2147483648", INT32_MIN}, Int32Case{"2147483648", std::nullopt},
                    Int32Case{"-2147483649", std::nullopt},
                    Int32Case{"99999999999999999999", std::nullopt}, Int32Case{"4 5", std::nullopt},
                    Int32Case{"45.0", std::nullopt}, Int32Case{"", std::nullopt},
                    Int32Case{"   ", std::nullopt}, Int32Case{"-", std::nullopt},
                    Int32Case{"1e3", std::nullopt}, Int32Case{"+-1", std::nullopt},
                    Int32Case{"--1", std::nullopt}, Int32Case{"- 1", std::nullopt},
                    Int32Case{"1,000", std::nullopt}, Int32Case{"0x10", std::nullopt},
                    Int32Case{"12a", std::nullopt}, Int32Case{"45", 45}));

struct FloatParseCase {
    const char* text;
    std::optional<float> value;
};

class ParseFloat : public testing::TestWithParam<FloatParseCase> {};

TEST_P(ParseFloat, Reads) {
    std::optional<float> got = parseFloat(GetParam().text);
    // Stops here on a mismatch, since the comparisons below dereference both optionals.
    ASSERT_EQ(got.has_value(), GetParam().value.has_value()) << (got ? *got : 0.0f);
    if (got) {
        EXPECT_EQ(*got, *GetParam().value);
        // -0.0 equals 0.0, so only the sign bit shows whether the sign of "-0" survived.
        EXPECT_EQ(std::signbit(*got), std::signbit(*GetParam().value));
    }
}

// Commas are skipped wherever they stand between the first digit and the point or exponent,
// without regard to groups of three: "12,5" is 125 and "1,5e3" is 15000. Too small a value becomes
// zero and keeps its sign. The very long exponents check that the exponent itself can't overflow
// while it is read, and that a zero mantissa stays zero whatever follows.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseFloat,
    testing::Values(FloatParseCase{"0", 0.0f}, FloatParseCase{"-0", -0.0f},
                    FloatParseCase{"351", 351.0f}, FloatParseCase{" 3.25 ", 3.25f},
                    FloatParseCase{"\t-0.5\n", -0.5f}, FloatParseCase{"+2", 2.0f},
                    FloatParseCase{".5", 0.5f}, FloatParseCase{"5.", 5.0f},
                    FloatParseCase{"5.e1", 50.0f}, FloatParseCase{"12,5", 125.0f},
                    FloatParseCase{"1,234.5", 1234.5f}, FloatParseCase{"1,,2,", 12.0f},
                    FloatParseCase{"1,.5", 1.5f}, FloatParseCase{"1,5e3", 15000.0f},
                    FloatParseCase{"1e3", 1000.0f}, FloatParseCase{"2.5E-3", 0.0025f},
                    FloatParseCase{"1E+07", 1e7f}, FloatParseCase{"1.234568E+07", 12345680.0f},
                    FloatParseCase{"1e0000000000000000003", 1000.0f},
                    FloatParseCase{"0e99999999999", 0.0f}, FloatParseCase{"0.0001", 0.0001f},
                    FloatParseCase{"00000000000000000000000000000000001", 1.0f},
                    FloatParseCase{"12.499", 12.499f}, FloatParseCase{"0.1", 0.1f},
                    FloatParseCase{"3.4028235E+38", floatMax},
                    FloatParseCase{"3.402823E+38", 3.402823e38f},
                    FloatParseCase{"1.401298E-45", floatTiny}, FloatParseCase{"1e-50", 0.0f},
                    FloatParseCase{"-1e-50", -0.0f}, FloatParseCase{"1e-99999999999", 0.0f},
                    // Just above the half-way point between 1 and the next float: one rounding goes
                    // up, rounding through double first would land on the tie and go down to 1.
                    FloatParseCase{"1.000000059604644775390625000001", 1.00000012f}));

// A comma is refused before the first digit, after the point and in the exponent. Too large a
// value is refused, whereas too small a one reads as zero. NaN and Infinity are refused as well,
// although general writes them, so only finite values can make the round trip.
INSTANTIATE_TEST_SUITE_P(
    Rejected, ParseFloat,
    testing::Values(FloatParseCase{"", std::nullopt}, FloatParseCase{"  ", std::nullopt},
                    FloatParseCase{",5", std::nullopt}, FloatParseCase{"-,5", std::nullopt},
                    FloatParseCase{",", std::nullopt}, FloatParseCase{".", std::nullopt},
                    FloatParseCase{"-.", std::nullopt}, FloatParseCase{"-", std::nullopt},
                    FloatParseCase{"1.2,3", std::nullopt}, FloatParseCase{"1e", std::nullopt},
                    FloatParseCase{"1e+", std::nullopt}, FloatParseCase{"e5", std::nullopt},
                    FloatParseCase{".e5", std::nullopt}, FloatParseCase{"1e5.0", std::nullopt},
                    FloatParseCase{"1 e5", std::nullopt}, FloatParseCase{"4 5", std::nullopt},
                    FloatParseCase{"1..2", std::nullopt}, FloatParseCase{"1.2.3", std::nullopt},
                    FloatParseCase{"- 1", std::nullopt}, FloatParseCase{"++1", std::nullopt},
                    FloatParseCase{"0x1p3", std::nullopt}, FloatParseCase{"1,5e3,0", std::nullopt},
                    FloatParseCase{"NaN", std::nullopt}, FloatParseCase{"Infinity", std::nullopt},
                    FloatParseCase{"-Infinity", std::nullopt}, FloatParseCase{"inf", std::nullopt},
                    FloatParseCase{"1e39", std::nullopt}, FloatParseCase{"3.5e38", std::nullopt},
                    FloatParseCase{"-3.5e38", std::nullopt},
                    FloatParseCase{"1e999999999999", std::nullopt},
                    FloatParseCase{"12f", std::nullopt}));

struct DoubleParseCase {
    const char* text;
    std::optional<double> value;
};

class ParseDouble : public testing::TestWithParam<DoubleParseCase> {};

// Compares the optionals whole, so two empty ones match; the sign of a zero is not checked here.
TEST_P(ParseDouble, Reads) { EXPECT_EQ(parseDouble(GetParam().text), GetParam().value); }

// The smallest double reads back from its fifteen digits, though they are not its exact value,
// because it is the nearest double to them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDouble,
    testing::Values(
        DoubleParseCase{"0.1", 0.1}, DoubleParseCase{" -293.96 ", -293.96},
        DoubleParseCase{"1,234.5", 1234.5}, DoubleParseCase{"1e308", 1e308},
        DoubleParseCase{"4.94065645841247E-324", std::numeric_limits<double>::denorm_min()},
        DoubleParseCase{"1e-400", 0.0}, DoubleParseCase{"1e309", std::nullopt},
        // The largest double prints rounded up past itself, so its text does not read back.
        DoubleParseCase{"1.79769313486232E+308", std::nullopt}, DoubleParseCase{",1", std::nullopt},
        DoubleParseCase{"NaN", std::nullopt}));

// What is written reads back to a value that writes the same text. Not always the same float:
// 16777215 prints 1.677722E+07 and reads back as 16777220.
void expectRoundTrip(float value) {
    // For 16777215 the text is 1.677722E+07, back is 16777220, and that prints 1.677722E+07 again.
    // A failure also shows the bits of the value, which identify it exactly where the text can't.
    std::string text = general(value);
    std::optional<float> back = parseFloat(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(general(*back), text) << std::bit_cast<std::uint32_t>(value);
}

TEST(GeneralFloatRoundTrip, ChosenValues) {
    // Values at the edges of the format and of the type. floatMax can be here because its seven
    // digits round down, to 3.402823E+38, and so stay within range when read.
    for (float v : {0.1f, 1.0f / 3, 16777215.0f, floatMax, -floatMax, floatTiny,
                    std::numeric_limits<float>::min(), 12345678.0f, 9999999.0f, 0.000099999997f,
                    0.00001f, -42.499f, 3.4e38f, 123456.7f, 1234567.5f, 0.7f, 324.9f})
        expectRoundTrip(v);
}

TEST(GeneralFloatRoundTrip, SweepOfBitPatterns) {
    // The counter has 64 bits so that it can pass UINT32_MAX and end the loop; one of 32 bits
    // would wrap round. The step is odd, so the low bits of the mantissa vary too, and the sweep
    // takes some 65,000 patterns of both signs.
    for (std::uint64_t bits = 0; bits <= UINT32_MAX; bits += 65521) {
        float v = std::bit_cast<float>(std::uint32_t(bits));
        // Some patterns are NaN, which the parser refuses.
        if (std::isfinite(v)) expectRoundTrip(v);
    }
}

TEST(GeneralDoubleRoundTrip, SweepOfBitPatterns) {
    // A step of 2^48 alone would change only the sign, the exponent and the top four bits of the
    // mantissa; the 12345 stirs the low bits as well. The bound ends the loop before the counter
    // can wrap.
    for (std::uint64_t bits = 0; bits < UINT64_MAX - (std::uint64_t(1) << 48);
         bits += (std::uint64_t(1) << 48) + 12345) {
        double v = std::bit_cast<double>(bits);
        // Above this limit the fifteen digits can round up past the largest double, and such a
        // text is refused when read.
        if (!std::isfinite(v) || std::fabs(v) > 1.7976931348623e308) continue;
        std::string text = general(v);
        std::optional<double> back = parseDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(general(*back), text);
    }
}

}  // namespace
}  // namespace cruscotto::numbers
