/*
 * Runs the clock display on a settable headless clock and reads its digits back, both as text and
 * as a record of which ones were repainted. To detect repainting, a test colours one segment of
 * the digits, runs a frame, and looks for digits that lost the colour. Marking must therefore come
 * after the frame that draws the starting time and before the frame under test. The last test puts
 * the date display in the same world to check that both change together.
 */
#include "displays/clock_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "displays/date_controller.hpp"
#include "displays/digit_controller.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

struct ClockRig {
    HeadlessWorld w;
    SceneObject& clock = w.add("Clock");
    ClockController& controller = w.attach<ClockController>(clock);

    ClockRig() {
        // Child order is the display order: hours, minutes, seconds, tens first. The digits join
        // after the controller is attached but before a frame runs.
        for (int i = 0; i < 6; ++i)
            w.addDigit("ClockDigit" + std::string(1, char('0' + i)), &clock);
    }
    std::string shown() const {
        std::string s;
        for (int i = 0; i < 6; ++i) s += (i ? " " : "") + w.shown(clock.child(i));
        return s;
    }
};

// Marks one segment of every digit, so a redraw shows as the mark being gone.
const Color mark{0.25f, 0.5f, 0.75f, 1};
void markDigits(const SceneObject& parent) {
    for (auto* d : parent.children())
        d->child(DigitController::middle).renderer()->material.color = mark;
}
// One flag per child, in child order. It reports repainting, not a change of value, so a digit
// redrawn with the same number counts as true.
std::vector<bool> redrawn(const SceneObject& parent) {
    std::vector<bool> out;
    for (auto* d : parent.children())
        out.push_back(d->child(DigitController::middle).renderer()->material.color != mark);
    return out;
}

struct TimeCase {
    int h, m, s;
    const char* shown;
};

class ClockShows : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ClockShows, HoursMinutesSecondsOnSixDigits) {
    const TimeCase& c = GetParam();
    ClockRig r;
    r.w.platform.clock.set(2024, 3, 7, c.h, c.m, c.s);
    r.w.frames(1);
    EXPECT_EQ(r.shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockShows,
                         ::testing::Values(TimeCase{9, 5, 3, "0 9 0 5 0 3"},
                                           TimeCase{0, 0, 0, "0 0 0 0 0 0"},
                                           TimeCase{23, 59, 59, "2 3 5 9 5 9"},
                                           TimeCase{12, 34, 56, "1 2 3 4 5 6"}));

TEST(ClockController, KeepsTheScreenAwakeFromStartUp) {
    ClockRig r;
    EXPECT_FALSE(r.w.platform.device.screenSleepNever);
    r.w.engine->startUp();
    EXPECT_TRUE(r.w.platform.device.screenSleepNever);
}

// Digits are redrawn in pairs: going from 58 to 59 changes just the last digit, yet the tens digit
// is repainted too. The hour pair stays untouched throughout.
TEST(ClockController, RedrawsOnlyThePairsThatChanged) {
    ClockRig r;
    r.w.platform.clock.set(2024, 3, 7, 10, 15, 58);
    r.w.frames(1);
    struct Step {
        double seconds;
        std::vector<bool> redrawn;
    };
    const Step steps[] = {
        {0.5, {false, false, false, false, false, false}},  // same second
        {0.5, {false, false, false, false, true, true}},    // 10:15:59
        {1.0, {false, false, true, true, true, true}},      // 10:16:00
    };
    for (const Step& s : steps) {
        // Marks are renewed before each step; otherwise digits repainted earlier would still count
        // as redrawn.
        markDigits(r.clock);
        r.w.frames(1, s.seconds);
        EXPECT_EQ(redrawn(r.clock), s.redrawn) << r.shown();
    }
}

TEST(ClockController, MidnightRedrawsAllSixDigitsAndTheDateOnOneFrame) {
    HeadlessWorld w;
    SceneObject& clock = w.add("Clock");
    w.attach<ClockController>(clock);
    for (int i = 0; i < 6; ++i) w.addDigit("C" + std::string(1, char('0' + i)), &clock);
    SceneObject& date = w.add("Date");
    auto& dc = w.attach<DateController>(date);
    for (int i = 0; i < 8; ++i) w.addDigit("D" + std::string(1, char('0' + i)), &date);
    SceneObject& dayPicture = w.add("DayOfWeek");
    dayPicture.addRenderer();
    dc.dayOfWeek = &dayPicture;

    w.platform.clock.set(2024, 3, 7, 23, 59, 59);
    // Half a second keeps the clock within 23:59:59, so this frame draws the old day and the next
    // one crosses midnight.
    w.frames(1, 0.5);
    markDigits(clock);
    markDigits(date);
    // Drops what the first frame logged, leaving the midnight frame's output for the exact
    // comparison at the end.
    w.clearEvents();
    w.frames(1, 0.5);  // 00:00:00 on the 8th
    EXPECT_EQ(redrawn(clock), std::vector<bool>(6, true));
    // The whole date is repainted, although going from the 7th to the 8th alters a single digit of
    // 08032024 (day, month, year).
    EXPECT_EQ(redrawn(date), std::vector<bool>(8, true));
    std::string shown;
    for (auto* d : date.children()) shown += w.shown(*d);
    EXPECT_EQ(shown, "08032024");
    EXPECT_EQ(w.logLines(), std::vector<std::string>{"VVV::: This system is in English. "});
}

}  // namespace
}  // namespace cruscotto
