// The settings file's layout and its reading rules, on lines alone.
#include "core/settings_record.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace cruscotto {
namespace {

constexpr SettingsLayout line = SettingsRecord::line;

// What the lines are read over: values no well-formed file below holds.
SettingsRecord base() {
    SettingsRecord r;
    r.nextAngle = 7;
    r.skinID = 8;
    // Differs from written()'s "app.1", so a cut file shows whether button 1 was read or kept from
    // base.
    r.packages[1] = "base.1";
    r.widgetGearIndex = 9;
    r.LogoGearAngle = 10.5f;
    r.kilometers = 11.5f;
    return r;
}

// Buttons 0, 1 and 63 are bound and the rest stay empty, which covers both ends of the package
// block and the gap between.
SettingsRecord written() {
    SettingsRecord r;
    r.nextAngle = 90;
    r.skinID = 1;
    r.packages[0] = "app.0";
    r.packages[1] = "app.1";
    r.packages[63] = "app.63";
    r.widgetGearIndex = 3;
    r.LogoGearAngle = 45;
    r.kilometers = 1500;
    return r;
}

// The record once the first `through` values of the file (in line order: angle, skin, packages,
// widget, logo angle, odometer) are read over base.
SettingsRecord readThrough(int through, size_t lineCount) {
    SettingsRecord r = base();
    const SettingsRecord w = written();
    if (through > 0) r.nextAngle = w.nextAngle;
    if (through > 1) r.skinID = w.skinID;
    // Packages are the one step that can be partly read: the loop ends at the cut. With 3 lines,
    // package(0) is index 2 and is taken, but package(1) is index 3, so button 1 keeps "base.1".
    // With 2 lines none is taken.
    if (through > 2)
        for (size_t k = 0; k < SettingsRecord::packageCount && line.package(k) < lineCount; ++k)
            r.packages[k] = w.packages[k];
    if (through > 3) r.widgetGearIndex = w.widgetGearIndex;
    if (through > 4) r.LogoGearAngle = w.LogoGearAngle;
    if (through > 5) r.kilometers = w.kilometers;
    return r;
}

struct ReadCase {
    const char* name;
    size_t lineCount;  // the written file cut to this many lines
    size_t badLine;    // this line holds badText (past the cut: none)
    const char* badText;
    // Count of leading values expected from the file. The rest must still equal base, even where a
    // later line was well formed.
    int through;
    const char* failure;
};

class RecordReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordReading, ReadsInLineOrderAndStopsAtTheFirstLineThatFails) {
    const ReadCase& p = GetParam();
    auto lines = written().toLines();
    // The bad text goes in before the cut, so the index refers to the full 100-line file. A
    // badLine of 100 lies past its end and leaves the lines as written.
    if (p.badLine < lines.size()) lines[p.badLine] = p.badText;
    lines.resize(p.lineCount);
    const SettingsRecord::Reading r = SettingsRecord::fromLines(lines, base());
    EXPECT_EQ(r.failure, p.failure);
    EXPECT_EQ(r.record, readThrough(p.through, p.lineCount));
}

// Fewer than 2 lines is a failure that reads nothing, while a file ending among the packages is
// accepted. The last three numbers are read together or not at all: 68 lines hold the widget and
// the logo angle but lack the odometer at index 68, so base's three values stay, without a
// failure. At 69 lines they are read, and a bad one fails. The angle is a float field but its line
// must be a whole number within 32 bits: 2147483648 is one above the signed maximum.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecordReading,
    ::testing::Values(ReadCase{"Whole", 100, 100, "", 6, ""},
                      ReadCase{"Empty", 0, 100, "", 0, "has 0 line(s)"},
                      ReadCase{"OneLine", 1, 100, "", 0, "has 1 line(s)"},
                      ReadCase{"TwoLines", 2, 100, "", 3, ""},
                      ReadCase{"ThreeLinesBindOneButton", 3, 100, "", 3, ""},
                      ReadCase{"TheWidgetWithoutTheOtherTwoIsNotRead", 68, 100, "", 3, ""},
                      ReadCase{"AngleWithFraction", 100, line.nextAngle, "12.5", 0,
                               "line 1 is not a whole number: \"12.5\""},
                      ReadCase{"AngleBeyond32Bits", 100, line.nextAngle, "2147483648", 0,
                               "line 1 is not a whole number: \"2147483648\""},
                      ReadCase{"SkinNotANumber", 100, line.skinID, "two", 1,
                               "line 2 is not a whole number: \"two\""},
                      ReadCase{"WidgetNotANumber", 69, line.widgetGearIndex, "x", 3,
                               "line 67 is not a whole number: \"x\""},
                      ReadCase{"LogoAngle", 100, line.LogoGearAngle, "1..2", 4,
                               "line 68 is not a number: \"1..2\""},
                      ReadCase{"OdometerEmpty", 100, line.kilometers, "", 5,
                               "line 69 is not a number: \"\""},
                      ReadCase{"TheTextOfALineThatFailsIsPrintable", 100, line.skinID, "\x1b[2J", 1,
                               "line 2 is not a whole number: \"?[2J\""},
                      ReadCase{"LinesPastTheLastButtonAreIgnored", 100, 69, "leftover", 6, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    size_t line;
    const char* text;
    // Getters return float, so the whole-number fields and the float fields share one comparison.
    std::function<float(const SettingsRecord&)> value;
    float expected;
};

class RecordNumberLines : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RecordNumberLines, ReadInTheCultureNeutralFormat) {
    const NumberCase& p = GetParam();
    auto lines = written().toLines();
    lines[p.line] = p.text;
    const SettingsRecord::Reading r = SettingsRecord::fromLines(lines);
    // Stops here on a failure, since a field left at its default would make the comparison below
    // misleading.
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(p.value(r.record), p.expected);
}

float angle(const SettingsRecord& r) { return r.nextAngle; }
float skin(const SettingsRecord& r) { return float(r.skinID); }
float widget(const SettingsRecord& r) { return float(r.widgetGearIndex); }
float logo(const SettingsRecord& r) { return r.LogoGearAngle; }
float odometer(const SettingsRecord& r) { return r.kilometers; }

// Blanks around a number and a leading sign are accepted. A comma is dropped rather than taken as
// a decimal point, so "12,5" reads as 125. The exponent form must be readable because toLines()
// produces it for large distances.
INSTANTIATE_TEST_SUITE_P(
    Forms, RecordNumberLines,
    ::testing::Values(NumberCase{"AngleWithBlanks", line.nextAngle, " 405 ", angle, 405},
                      NumberCase{"NegativeSkin", line.skinID, "-3", skin, -3},
                      NumberCase{"SignedWidget", line.widgetGearIndex, "+11", widget, 11},
                      NumberCase{"LogoWithBlanks", line.LogoGearAngle, " -22.5 ", logo, -22.5f},
                      NumberCase{"CommaIsAGroupSeparator", line.kilometers, "12,5", odometer, 125},
                      NumberCase{"Exponent", line.kilometers, "1.234568E+07", odometer, 12345680}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike number lines, a package line keeps its leading blank, and it needs no particular form: a
// market address is stored just like a package name.
TEST(SettingsRecord, PackageLinesAreKeptAsTheyStand) {
    auto lines = written().toLines();
    lines[line.package(0)] = " app.0";
    lines[line.package(5)] = "market://details?id=x";
    const SettingsRecord::Reading r = SettingsRecord::fromLines(lines);
    EXPECT_EQ(r.record.packages[0], " app.0");
    EXPECT_EQ(r.record.packages[5], "market://details?id=x");
}

TEST(SettingsRecord, WritesOneHundredLinesWithSevenSignificantDigits) {
    SettingsRecord r = written();
    r.nextAngle = 315;
    r.widgetGearIndex = -3;
    r.LogoGearAngle = 45.5f;
    r.kilometers = 12345678;
    const auto lines = r.toLines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[0], "315");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "app.0");
    EXPECT_EQ(lines[3], "app.1");
    for (size_t i = 4; i < 65; ++i) EXPECT_EQ(lines[i], "") << "line " << i + 1;
    EXPECT_EQ(lines[65], "app.63");
    EXPECT_EQ(lines[66], "-3");
    EXPECT_EQ(lines[67], "45.5");
    // 12345678 has eight digits; rounding to seven gives 1.234568E+07, which reads back as
    // 12345680. A distance this long therefore does not survive a round trip exactly.
    EXPECT_EQ(lines[68], "1.234568E+07");
    for (size_t i = 69; i < 100; ++i) EXPECT_EQ(lines[i], "") << "line " << i + 1;
}

// The values are chosen to fit the format: the angles are whole, as their line requires, and
// 98765.5 has six significant digits, so nothing is rounded and exact equality can be expected.
TEST(SettingsRecord, WhatTheSystemWritesReadsBackTheSame) {
    for (float angle : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        SettingsRecord r = written();
        r.nextAngle = angle;
        r.LogoGearAngle = -67.5f;
        r.kilometers = 98765.5f;
        const SettingsRecord::Reading back = SettingsRecord::fromLines(r.toLines());
        EXPECT_EQ(back.failure, "");
        EXPECT_EQ(back.record, r) << angle;
    }
}

}  // namespace
}  // namespace cruscotto
