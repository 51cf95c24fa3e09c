// The automatic night look on the default dashboard: decided on the first frame from the sun at
// the car's position, held by a press until the next dusk or dawn, the position taken from a fix,
// the kept file or the fixed source, and the backlight following the look.
#include "core/night_look.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/night_mode_event.hpp"
#include "location/kept_position.hpp"
#include "tests/app/default_scene.hpp"
#include "tests/app/played_script.hpp"
#include "tests/support/headless_world.hpp"
#include "tests/support/png_writer.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

const Color grey{0.5f, 0.5f, 0.5f, 1};

struct FirstFrame {
    const char* name;
    const char* clock;
    const char* location;
    bool automatic;
    bool night;
};

class NightLookFirstFrame : public ::testing::TestWithParam<FirstFrame> {};

// One frame only: the look is right on the first frame drawn.
TEST_P(NightLookFirstFrame, TheLookOfTheHourFromTheFirstFrame) {
    const FirstFrame& c = GetParam();
    HeadlessOptions options = testing::defaultSceneOptions();
    if (c.automatic) options.config.look.nightMode = LookConfig::NightMode::automatic;
    testing::PlayedScript played =
        testing::playScript(std::string("clock ") + c.clock + "\nlocation " + c.location +
                                "\nframe\nambient\nprint NightLight\n",
                            options);
    ASSERT_EQ(played.status, 0) << played.err;
    if (!c.automatic) {
        // The scene's own look, as without the automatic mode.
        EXPECT_TRUE(played.has("ambient = 0.5,0.5,0.5,1"));
        EXPECT_EQ(played.matching("print NightLight active=1").size(), 1u);
        EXPECT_TRUE(played.matching("log: night look").empty());
        return;
    }
    EXPECT_TRUE(played.has(c.night ? "ambient = 0,0,0,1" : "ambient = 0.5,0.5,0.5,1"));
    EXPECT_EQ(
        played.matching(c.night ? "print NightLight active=1" : "print NightLight active=0").size(),
        1u);
    EXPECT_TRUE(played.has(c.night ? "log: night look: night" : "log: night look: day"));
}

INSTANTIATE_TEST_SUITE_P(
    Places, NightLookFirstFrame,
    ::testing::Values(
        // Rome at midsummer: civil dusk 21:23, dawn 05:00 (UTC+2).
        FirstFrame{"RomeNight", "2024-06-21 22:30:00 +02:00", "41.9 12.5", true, true},
        FirstFrame{"RomeNoon", "2024-06-21 12:00:00 +02:00", "41.9 12.5", true, false},
        FirstFrame{"RomeEvening", "2024-06-21 20:30:00 +02:00", "41.9 12.5", true, false},
        // The same clock reading with another offset is another instant: 22:30 in Rome.
        FirstFrame{"RomeClockInUtc", "2024-06-21 20:30:00 +00:00", "41.9 12.5", true, true},
        FirstFrame{"LongyearbyenMidnightSun", "2024-06-21 00:30:00 +02:00", "78.22 15.65", true,
                   false},
        FirstFrame{"LongyearbyenPolarNoon", "2024-12-21 12:00:00 +01:00", "78.22 15.65", true,
                   true},
        FirstFrame{"ManualIsTheDefault", "2024-06-21 22:30:00 +02:00", "41.9 12.5", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The default dashboard in the automatic mode, in Rome unless a test says otherwise.
struct NightDashboard {
    HeadlessWorld w;
    NightLook* look = nullptr;

    explicit NightDashboard(bool automatic = true) {
        if (automatic) w.platform.config.look.nightMode = LookConfig::NightMode::automatic;
        w.platform.location.reading = {41.9f, 12.5f, 0, 0, 0};
        w.engine = std::make_unique<Engine>(testing::loadDefaultScene(w.platform.resources),
                                            w.platform.services());
        look = &w.scene().require("NightLook").component<NightLook>();
    }
    SceneObject& obj(const char* name) { return w.scene().require(name); }
    bool nightShown() {
        return obj("NightLight").activeSelf() && w.scene().ambientLight == colors::black;
    }
    bool dayShown() {
        return !obj("NightLight").activeSelf() && !(w.scene().ambientLight == colors::black);
    }
    void minutes(int n) { w.frames(n, 60); }
    std::string positionFile() { return w.dataDir + "/" + std::string(KeptPosition::fileName); }
};

struct Override {
    const char* name;
    int hour, minute;         // local time (UTC+2) of the press, on 21 June 2024
    bool pressToggle;         // the 3D toggle, or the night-mode button
    int heldFor;              // minutes on which the pressed look still holds
    int transitionAfter;      // minutes more, past the next dusk or dawn
    int nextTransitionAfter;  // minutes more, past the one after: the automatic look turns
};

class NightLookOverride : public ::testing::TestWithParam<Override> {};

// A press wins until the next dusk or dawn; from there on the sun decides again.
TEST_P(NightLookOverride, APressHoldsUntilTheNextDuskOrDawn) {
    const Override& c = GetParam();
    NightDashboard d;
    d.w.platform.clock.set(2024, 6, 21, c.hour, c.minute, 0, 7200);
    d.w.frames(1);
    const bool nightBefore = d.nightShown();
    ASSERT_TRUE(nightBefore || d.dayShown());
    if (c.pressToggle)
        d.w.tap(d.obj("NightModeToggle"));
    else
        d.w.click(d.obj("ButtonNightMode"));
    EXPECT_EQ(d.nightShown(), !nightBefore) << "the press turns the look over at once";
    EXPECT_TRUE(d.look->overridden);
    d.minutes(c.heldFor);
    EXPECT_EQ(d.nightShown(), !nightBefore) << "the minute checks left the pressed look alone";
    EXPECT_TRUE(d.look->overridden);
    d.minutes(c.transitionAfter);
    EXPECT_FALSE(d.look->overridden) << "held past the transition";
    EXPECT_EQ(d.nightShown(), !nightBefore) << "the sun now agrees with the press";
    d.minutes(c.nextTransitionAfter);
    EXPECT_EQ(d.nightShown(), nightBefore) << "the automatic look turned at the next transition";
    EXPECT_EQ(d.dayShown(), !nightBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Rome, NightLookOverride,
    ::testing::Values(
        // 22:30: day look by the toggle through the night to 04:50, dawn at 05:00; at 05:10 the
        // override is over, and the next dusk (21:23 on the 22nd) brings the night look.
        Override{"DayAtNightByTheToggle", 22, 30, true, 6 * 60 + 20, 20, 17 * 60},
        // 12:00: night look by the button until dusk at 21:23; the next dawn brings the day.
        Override{"NightAtNoonByTheButton", 12, 0, false, 9 * 60 + 10, 20, 8 * 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NightLook, TheDayLookGivesBackTheLightControlsColour) {
    NightDashboard d;
    d.w.platform.clock.set(2024, 6, 21, 21, 0, 0, 7200);
    d.w.frames(1);
    ASSERT_TRUE(d.dayShown());
    EXPECT_EQ(d.w.scene().ambientLight, grey);
    d.minutes(30);  // past dusk at 21:23
    EXPECT_TRUE(d.nightShown());
    d.minutes(8 * 60);  // past dawn at 05:00
    EXPECT_TRUE(d.dayShown());
    EXPECT_EQ(d.w.scene().ambientLight, grey) << "not the night controls' white";
}

struct PositionSource {
    const char* name;
    const char* keptFile;  // content of last_position.txt, or null for none
    bool fixedSource;      // location.source = "fixed" at Rome
    bool decides;          // a position is known at start
    const char* logged;    // a log line that must be there, or null
};

class NightLookPosition : public ::testing::TestWithParam<PositionSource> {};

// No fix at start: the kept position, else the fixed one; with neither, nothing automatic until a
// fix comes, which decides on its own frame and is kept for the next start.
TEST_P(NightLookPosition, WithoutAFixAtStart) {
    const PositionSource& c = GetParam();
    HeadlessWorld w;
    w.platform.config.look.nightMode = LookConfig::NightMode::automatic;
    if (c.fixedSource) {
        w.platform.config.location.source = LocationConfig::Source::fixed;
        w.platform.config.location.fixedLatitude = 41.9;
        w.platform.config.location.fixedLongitude = 12.5;
    }
    const std::string kept = w.dataDir + "/" + std::string(KeptPosition::fileName);
    if (c.keptFile) testing::writeText(kept, c.keptFile);
    w.platform.location.fixCurrent = false;
    w.platform.clock.set(2024, 6, 21, 22, 30, 0, 7200);
    w.engine = std::make_unique<Engine>(testing::loadDefaultScene(w.platform.resources),
                                        w.platform.services());
    w.frames(1);
    SceneObject& light = w.scene().require("NightLight");
    EXPECT_EQ(w.scene().ambientLight == colors::black, c.decides);
    if (c.logged) {
        EXPECT_TRUE(w.logged(c.logged)) << c.logged;
    }
    EXPECT_TRUE(light.activeSelf()) << "the scene's look, or the night look";

    // A fix at noon in Rome: day on that frame, and kept.
    w.platform.clock.set(2024, 6, 21, 12, 0, 0, 7200);
    w.platform.location.reading = {41.9f, 12.5f, 0, 0, 0};
    w.platform.location.fixCurrent = true;
    w.frames(1);
    EXPECT_FALSE(light.activeSelf());
    std::istringstream file(testing::readText(kept));
    std::string lat, lon;
    std::getline(file, lat);
    std::getline(file, lon);
    EXPECT_EQ(lat, "41.9");
    EXPECT_EQ(lon, "12.5");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NightLookPosition,
    ::testing::Values(
        PositionSource{"Kept", "41.9\n12.5\n", false, true, nullptr},
        PositionSource{"Fixed", nullptr, true, true, nullptr},
        PositionSource{"None", nullptr, false, false, "night look: no position"},
        PositionSource{"CorruptKept", "north\n", false, false, "holds no position; ignored"},
        PositionSource{"OffTheGlobe", "95\n12.5\n", false, false, "holds no position"}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept again only once the car is a tenth of a degree away: a file write is not free.
TEST(NightLook, KeepsThePositionAsTheCarTravels) {
    NightDashboard d;
    d.w.frames(2);
    const std::string first = testing::readText(d.positionFile());
    EXPECT_EQ(first, "41.9\n12.5\n");
    d.w.platform.location.reading = {41.95f, 12.5f, 0, 0, 0};
    d.w.frames(2);
    EXPECT_EQ(testing::readText(d.positionFile()), first);
    d.w.platform.location.reading = {42.05f, 12.5f, 0, 0, 0};
    d.w.frames(2);
    EXPECT_EQ(testing::readText(d.positionFile()), "42.05\n12.5\n");
}

// The look shown sets the backlight: automatic or pressed; by hand only on a press.
TEST(NightLook, TheBacklightFollowsTheLook) {
    NightDashboard automatic;
    automatic.w.platform.clock.set(2024, 6, 21, 22, 30, 0, 7200);
    automatic.w.frames(1);
    EXPECT_EQ(automatic.w.platform.backlight.percents, std::vector<int>{30});
    automatic.w.tap(automatic.obj("NightModeToggle"));
    EXPECT_EQ(automatic.w.platform.backlight.percents, (std::vector<int>{30, 100}));

    NightDashboard manual(false);
    manual.w.platform.config.display.nightBrightness = 12;
    manual.w.frames(1);
    EXPECT_TRUE(manual.w.platform.backlight.percents.empty()) << "nothing automatic at start";
    manual.w.click(manual.obj("ButtonNightMode"));  // its first use: white, the day look
    manual.w.click(manual.obj("ButtonNightMode"));  // its second: the night look
    EXPECT_EQ(manual.w.platform.backlight.percents, (std::vector<int>{100, 12}));
}

}  // namespace
}  // namespace cruscotto
