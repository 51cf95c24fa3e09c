// The runner's light sensor (`light LUX`) and its `backlight:` events: a script shows the
// brightness following the light in steps, a dip passing unseen, the night look's hold and a
// press's override; no sensor until the first `light` line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen_brightness.hpp"
#include "tests/app/played_script.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using testing::playScript;

HeadlessOptions sensorMode() {
    HeadlessOptions o = testing::defaultSceneOptions();
    o.config.look.nightMode = LookConfig::NightMode::sensor;
    return o;
}

// The percents of the backlight events, in order.
std::vector<int> percents(const testing::PlayedScript& p) {
    std::vector<int> out;
    for (const std::string& l : p.matching("backlight: "))
        out.push_back(*numbers::parseInt32(l.substr(11)));
    return out;
}

TEST(HeadlessRunnerLight, ABacklightEventWheneverTheDashboardSetsIt) {
    const auto played = playScript(
        "clock 2024-06-21 12:00:00 +02:00\nlocation 41.9 12.5\ndt 0.5\n"
        "light 800\nframe 40\n"
        // Three seconds in a tunnel's mouth: nothing.
        "light 3\nframe 6\nlight 800\nframe 30\nprint NightLight\n"
        // Into the dark for good: down in steps, and the night look after ten seconds.
        "light 3\nframe 19\nprint NightLight\nframe 3\nprint NightLight\nframe 20\n"
        // A press on the toggle: the day look and its brightness, held in the dark.
        "press NightModeToggle\nframe\nrelease\nframe 40\nprint NightLight\n",
        sensorMode());
    ASSERT_EQ(played.status, 0) << played.err;
    const int bright = ScreenBrightness::forLight(800, DisplayConfig{});
    const std::vector<int> seen = percents(played);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), bright) << "the first reading, at once";
    // With the sensor the brightness is the light's, the night look's included.
    const int dark = ScreenBrightness::forLight(3, DisplayConfig{});
    std::vector<int> expected{bright};
    for (int p = bright - 10; p > dark; p -= 10) expected.push_back(p);
    expected.push_back(dark);
    expected.push_back(100);  // the press: the day look's brightness
    EXPECT_EQ(seen, expected);
    const auto night = played.matching("print NightLight");
    ASSERT_EQ(night.size(), 4u);
    EXPECT_NE(night[0].find("active=0"), std::string::npos) << "the dip left the day look";
    EXPECT_NE(night[1].find("active=0"), std::string::npos) << "9.5 s in the dark: still day";
    EXPECT_NE(night[2].find("active=1"), std::string::npos) << "11 s: night";
    EXPECT_NE(night[3].find("active=0"), std::string::npos) << "the press holds the day look";
    EXPECT_EQ(played.matching("log: night look: night").size(), 1u);
}

// Until the first `light` line there is no sensor: "sensor" is "auto", with one warning, and
// the brightness is the look's.
TEST(HeadlessRunnerLight, NoSensorUntilTheFirstLightLine) {
    const auto played = playScript(
        "clock 2024-06-21 22:30:00 +02:00\nlocation 41.9 12.5\ndt 0.5\nframe 20\n"
        "light 2000\nframe 20\nprint NightLight\n",
        sensorMode());
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.matching("log: night look: \"sensor\" without a reading").size(), 1u);
    EXPECT_TRUE(played.has("log: night look: night")) << "the sun's, at 22:30";
    const std::vector<int> seen = percents(played);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 30);
    EXPECT_EQ(seen, (std::vector<int>{30, 40, 50, 60, 70, 80, 90, 100})) << "then the light's";
    EXPECT_TRUE(played.has("print NightLight active=0 pos=0,0,0 euler=0,0,0 color=- tex=- text=-"))
        << "2000 lux at its first reading: the day look at once";
}

TEST(HeadlessRunnerLight, ABadIlluminanceIsAnError) {
    for (const char* line : {"light -4", "light dark", "light"}) {
        const auto played = playScript(std::string(line) + "\n");
        EXPECT_EQ(played.status, 2) << line;
        EXPECT_NE(played.err.find("line 1"), std::string::npos) << played.err;
    }
}

}  // namespace
}  // namespace cruscotto
