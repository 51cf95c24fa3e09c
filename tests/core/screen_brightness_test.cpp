// The brightness the light calls for (a logarithmic scale between the night's and the day's) and
// the steps that reach it.
#include "core/screen_brightness.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/event_log.hpp"
#include "platform/headless/recorded_backlight.hpp"

namespace cruscotto {
namespace {

struct Light {
    double lux;
    int night, day;
    double dark, bright;
    int percent;
};

class BrightnessForLight : public ::testing::TestWithParam<Light> {};

TEST_P(BrightnessForLight, OnALogarithmicScale) {
    const Light& l = GetParam();
    DisplayConfig d;
    d.nightBrightness = l.night;
    d.dayBrightness = l.day;
    d.luxDark = l.dark;
    d.luxBright = l.bright;
    EXPECT_EQ(ScreenBrightness::forLight(l.lux, d), l.percent) << l.lux << " lux";
}

INSTANTIATE_TEST_SUITE_P(
    Lux, BrightnessForLight,
    ::testing::Values(
        // The defaults: 1 lux (a night road) 30 %, 1000 lux (an overcast day) 100 %, each decade a
        // third of the way.
        Light{1, 30, 100, 1, 1000, 30}, Light{10, 30, 100, 1, 1000, 53},
        Light{100, 30, 100, 1, 1000, 77}, Light{1000, 30, 100, 1, 1000, 100},
        Light{31.6227766, 30, 100, 1, 1000, 65},
        // Past the ends, the ends; no light at all is the dark end, never off.
        Light{0, 30, 100, 1, 1000, 30}, Light{0.01, 30, 100, 1, 1000, 30},
        Light{100000, 30, 100, 1, 1000, 100}, Light{0, 1, 100, 1, 1000, 1},
        // Another scale: 5 to 500 lux, 10 % to 80 %.
        Light{50, 10, 80, 5, 500, 45},
        // A night brightness above the day's is the user's to choose: followed as it is.
        Light{1, 90, 40, 1, 1000, 90}, Light{1000, 90, 40, 1, 1000, 40}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ScreenBrightness, StepsOfAtMostTenAndNoneTooSmallToSee) {
    EventLog events;
    RecordedBacklight backlight(events);
    ScreenBrightness b;
    EXPECT_FALSE(b.shown());
    b.toward(&backlight, 40);  // nothing set before: at once
    for (int i = 0; i < 8; ++i) b.toward(&backlight, 95);
    b.toward(&backlight, 94);  // one below: not worth a change
    b.toward(&backlight, 70);
    EXPECT_EQ(backlight.percents, (std::vector<int>{40, 50, 60, 70, 80, 90, 95, 85}));
    b.set(&backlight, 30);  // a look: at once
    b.set(&backlight, 0);   // never off
    EXPECT_EQ(backlight.percents.back(), 1);
    EXPECT_EQ(b.shown(), 1);
    ScreenBrightness none;
    none.toward(nullptr, 50);  // no backlight: nothing to set, the level kept all the same
    EXPECT_EQ(none.shown(), 50);
}

}  // namespace
}  // namespace cruscotto
