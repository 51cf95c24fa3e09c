// The default dashboard with a light sensor and a backlight as Linux has them, in folders laid out
// like sysfs (an IIO device, a backlight class device), on the scripted clock: the brightness
// follows the light through a short dip or flash unmoved, "sensor" gives the night look after the
// light has stayed low and the day look after it has stayed high, a press holds the look, and
// without a sensor the sun decides.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/night_look.hpp"
#include "core/screen_brightness.hpp"
#include "platform/iio/iio_light_sensor.hpp"
#include "platform/linux/sysfs_backlight.hpp"
#include "tests/app/default_scene.hpp"
#include "tests/support/headless_world.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::readText;
using testing::writeText;

constexpr double dt = 0.25;

struct LitDashboard {
    testing::TempDir sys{"cruscotto-sysfs"};
    std::string sensorFolder = sys.file("bus/iio/devices/iio:device0");
    std::string panelFolder = sys.file("class/backlight/panel");
    testing::HeadlessWorld w;
    std::unique_ptr<IioLightSensor> sensor;
    std::unique_ptr<SysfsBacklight> backlight;

    // The car in Rome at noon on midsummer's day, unless a test says otherwise.
    explicit LitDashboard(LookConfig::NightMode mode, bool withSensor = true, int hour = 12) {
        std::filesystem::create_directories(sensorFolder);
        std::filesystem::create_directories(panelFolder);
        // A raw channel with its scale, as the common ambient light chips give it.
        writeText(sensorFolder + "/in_illuminance_scale", "0.5\n");
        light(500);
        writeText(panelFolder + "/max_brightness", "200\n");
        writeText(panelFolder + "/brightness", "200\n");
        w.platform.config.look.nightMode = mode;
        w.platform.location.reading = {41.9f, 12.5f, 0, 0, 0};
        w.platform.clock.set(2024, 6, 21, hour, 30, 0, 7200);
        if (withSensor)
            sensor = std::make_unique<IioLightSensor>(sensorFolder, w.platform.log, false);
        backlight = std::make_unique<SysfsBacklight>(panelFolder, w.platform.log, false);
        Services s = w.platform.services();
        s.lightIn = sensor.get();
        s.backlightOut = backlight.get();
        w.engine = std::make_unique<Engine>(testing::loadDefaultScene(w.platform.resources), s);
    }
    void light(double lux) {
        writeText(sensorFolder + "/in_illuminance_raw", std::to_string(int(lux * 2)) + "\n");
    }
    // Percent of the panel's maximum in its brightness file.
    int percent() { return std::stoi(readText(panelFolder + "/brightness")) / 2; }
    void seconds(double s) { w.frames(int(std::lround(s / dt)), dt); }
    bool nightShown() {
        return w.scene().require("NightLight").activeSelf() &&
               w.scene().ambientLight == colors::black;
    }
    bool dayShown() {
        return !w.scene().require("NightLight").activeSelf() &&
               !(w.scene().ambientLight == colors::black);
    }
    // Frames for s seconds, the brightness file read after each.
    std::vector<int> watch(double s) {
        std::vector<int> seen;
        for (int i = 0; i < int(std::lround(s / dt)); ++i) {
            w.frames(1, dt);
            seen.push_back(percent());
        }
        return seen;
    }
};

// From a night road (1 lux) to an overcast day (1000 lux) in a minute: the brightness climbs
// with the light, a step of at most 10 % a second, to display.day_brightness.
TEST(LightAndBacklight, TheBrightnessFollowsALuxRamp) {
    LitDashboard d(LookConfig::NightMode::manual);
    d.light(1);
    d.seconds(1);
    EXPECT_EQ(d.percent(), 30) << "the first reading sets it at once";
    const DisplayConfig& display = d.w.platform.config.display;
    int last = d.percent(), changes = 0;
    for (int second = 1; second <= 60; ++second) {
        const double lux = std::pow(10.0, 3.0 * second / 60);
        d.light(lux);
        const std::vector<int> seen = d.watch(1);
        int inThisSecond = 0;
        for (int p : seen) {
            EXPECT_GE(p, last) << "darker while the light grows, at " << second << " s";
            EXPECT_LE(p - last, ScreenBrightness::maxStep) << "a jump at " << second << " s";
            if (p != last) ++inThisSecond;
            last = p;
        }
        EXPECT_LE(inThisSecond, 1) << "more than one change in second " << second;
        changes += inThisSecond;
        // The median of the last eleven seconds lags the light by five or six.
        EXPECT_NEAR(last, ScreenBrightness::forLight(lux, display), 12) << second << " s";
    }
    d.seconds(12);
    EXPECT_EQ(d.percent(), 100);
    EXPECT_GE(changes, 7);
}

struct Blink {
    const char* name;
    double steady, blink;
};

class LightAndBacklightBlink : public ::testing::TestWithParam<Blink> {};

// A bridge's shadow at noon, headlights at night: three seconds of another light move neither
// the brightness nor the look. The panel's file is overwritten after the light has settled, so
// any write at all would show.
TEST_P(LightAndBacklightBlink, AThreeSecondDipOrFlashChangesNothing) {
    const Blink& c = GetParam();
    LitDashboard d(LookConfig::NightMode::sensor);
    d.light(c.steady);
    d.seconds(15);
    ASSERT_EQ(d.percent(), ScreenBrightness::forLight(c.steady, d.w.platform.config.display));
    const bool night = d.nightShown();
    ASSERT_TRUE(night || d.dayShown());
    writeText(d.panelFolder + "/brightness", "77\n");
    d.light(c.blink);
    d.seconds(3);
    d.light(c.steady);
    d.seconds(20);
    EXPECT_EQ(readText(d.panelFolder + "/brightness"), "77\n") << "the backlight was written";
    EXPECT_EQ(d.nightShown(), night);
}

INSTANTIATE_TEST_SUITE_P(Roads, LightAndBacklightBlink,
                         ::testing::Values(Blink{"DipAtNoon", 2000, 2},
                                           Blink{"FlashAtNight", 2, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hysteresis: the night look after 10 s below 10 lux, the day look after 10 s above 50; the light
// between the two keeps what is shown.
TEST(LightAndBacklight, TheNightLookAfterTenSecondsLowTheDayAfterTenHigh) {
    LitDashboard d(LookConfig::NightMode::sensor);
    d.w.frames(1, dt);
    ASSERT_TRUE(d.dayShown()) << "500 lux at the first reading";
    d.light(4);
    d.seconds(9);
    EXPECT_TRUE(d.dayShown()) << "9 s in the dark";
    d.seconds(2);
    EXPECT_TRUE(d.nightShown()) << "11 s in the dark";
    EXPECT_TRUE(d.w.logged("night look: night"));
    d.light(30);  // dusk's light, between the two thresholds
    d.seconds(30);
    EXPECT_TRUE(d.nightShown());
    d.light(200);
    d.seconds(9);
    EXPECT_TRUE(d.nightShown()) << "9 s in the light";
    d.seconds(2);
    EXPECT_TRUE(d.dayShown()) << "11 s in the light";
    EXPECT_EQ(d.w.scene().ambientLight, (Color{0.5f, 0.5f, 0.5f, 1})) << "the light control's";
}

// A press on a night control holds its look, and its brightness, against the light until the
// sensor's look next changes; the change after that the light decides again.
TEST(LightAndBacklight, APressHoldsTheLookUntilTheSensorsNextChange) {
    LitDashboard d(LookConfig::NightMode::sensor);
    d.light(1000);
    d.seconds(2);
    ASSERT_TRUE(d.dayShown());
    ASSERT_EQ(d.percent(), 100);
    d.w.tap(d.w.scene().require("NightModeToggle"));
    EXPECT_TRUE(d.nightShown());
    EXPECT_EQ(d.percent(), 30) << "the night look's brightness at once";
    NightLook& look = d.w.scene().require("NightLook").component<NightLook>();
    EXPECT_TRUE(look.overridden);
    d.seconds(30);
    EXPECT_TRUE(d.nightShown()) << "the day's light did not undo the press";
    EXPECT_EQ(d.percent(), 30);
    d.light(3);
    d.seconds(11);
    EXPECT_FALSE(look.overridden) << "the light turned to night: the press is spent";
    EXPECT_TRUE(d.nightShown());
    d.light(300);
    d.seconds(11);
    EXPECT_TRUE(d.dayShown()) << "the next change is the light's";
    d.seconds(10);
    EXPECT_EQ(d.percent(), ScreenBrightness::forLight(300, d.w.platform.config.display));
}

struct Fallback {
    const char* name;
    bool withSensor;     // a sensor folder that gives no number, or no sensor at all
    double warnedAfter;  // seconds
};

class LightAndBacklightFallback : public ::testing::TestWithParam<Fallback> {};

// Without a reading, "sensor" is "auto" with one warning: at 22:30 in Rome the night look, and
// its brightness. A sensor that starts reading takes over.
TEST_P(LightAndBacklightFallback, WithoutAReadingTheSunDecides) {
    const Fallback& c = GetParam();
    LitDashboard d(LookConfig::NightMode::sensor, c.withSensor, 22);
    writeText(d.sensorFolder + "/in_illuminance_raw", "\n");
    d.w.frames(1, dt);
    EXPECT_TRUE(d.nightShown()) << "the sun's look on the first frame";
    EXPECT_EQ(d.percent(), 30);
    d.seconds(c.warnedAfter + 1);
    EXPECT_EQ(d.w.logLinesWith("without a reading from a light sensor").size(), 1u);
    d.seconds(60);
    EXPECT_EQ(d.w.logLinesWith("without a reading from a light sensor").size(), 1u)
        << "one warning";
    if (!c.withSensor) return;
    d.light(800);  // the sensor reads after all: its look at once
    d.seconds(1);
    EXPECT_TRUE(d.dayShown());
    d.seconds(10);
    EXPECT_EQ(d.percent(), ScreenBrightness::forLight(800, d.w.platform.config.display));
}

INSTANTIATE_TEST_SUITE_P(Sensors, LightAndBacklightFallback,
                         ::testing::Values(Fallback{"NoSensor", false, 0},
                                           Fallback{"SilentSensor", true,
                                                    NightLook::sensorSilentSeconds}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
