#include "location/tachimetro.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/settings_record.hpp"
#include "engine/math.hpp"
#include "location/reset_conta_kilometri.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// 0.00005° of latitude, about 5.56 m, every two seconds: 10 km/h, gentle enough to accept.
constexpr float stepDegrees = 0.00005f;

// The odometer through the real settings file: line 69 holds the total in metres.
std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class TachimetroTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = &addController(w);
        t = &addSpeedometer(w);
        w.platform.location.currentStatus = LocationStatus::running;
        at(0);
        w.frames(1);
        // Standing still for two seconds, so the first step is as gentle as the others.
        w.frames(4, 0.5);
    }
    // The reading k steps north of the start.
    void at(int k) {
        w.platform.location.reading = {42.5f + float(k) * stepDegrees, 12.5f, 0, 0, 0};
    }
    void twoSeconds() { w.frames(4, 0.5); }
    int steps() const { return int(w.logLinesStarting("VVV ::: lastDistanceInMeters = ").size()); }

    HeadlessWorld w;
    CameraAnimator* controller = nullptr;
    Tachimetro* t = nullptr;
};

TEST_F(TachimetroTest, CountsEachAcceptedStepOnceInTextAndSave) {
    float sum = 0;
    for (int k = 1; k <= 5; ++k) {
        at(k);
        twoSeconds();
        sum += t->lastDistanceInMeters;
        // The step is in the shown and the saved total at once.
        EXPECT_FLOAT_EQ(t->overallDistance, sum) << "step " << k;
        EXPECT_FLOAT_EQ(controller->kilometers, sum) << "step " << k;
    }
    EXPECT_NEAR(sum, 5 * 5.56f, 0.5f);
    // Nothing arrives later either: the task a step begins adds no distance of its own.
    w.frames(12, 0.5);
    EXPECT_FLOAT_EQ(t->overallDistance, sum);
    EXPECT_EQ(textOf(w, "KILOMETRI"), "0000.03 Km");
}

TEST_F(TachimetroTest, RestoredTotalAboveTenKilometresKeepsCounting) {
    t->setKilometers(12345);
    EXPECT_EQ(textOf(w, "KILOMETRI"), "0012.35 Km");
    EXPECT_FLOAT_EQ(controller->kilometers, 12345);
    at(1);
    twoSeconds();
    const float d = t->lastDistanceInMeters;
    w.frames(8, 0.5);  // past the old two-second reset
    EXPECT_FLOAT_EQ(t->overallDistance, 12345 + d);
    EXPECT_FLOAT_EQ(controller->kilometers, 12345 + d);
}

TEST_F(TachimetroTest, ResetButtonClearsTheShownAndTheStoredTotal) {
    t->setKilometers(5000);
    auto& button = w.add("OdometerReset");
    button.pressSensitive = true;
    w.attach<ResetContaKilometri>(button);
    w.clearEvents();
    w.tap(button);
    EXPECT_EQ(textOf(w, "KILOMETRI"), "0000.00 Km");
    EXPECT_EQ(t->overallDistance, 0);
    EXPECT_EQ(t->lastDistanceInMeters, 0);
    EXPECT_EQ(controller->kilometers, 0);
    EXPECT_EQ(w.logLines(), (std::vector<std::string>{"VVV::: resetContaKilometri",
                                                      "VVV ::: resetContaKilometri"}));
}

TEST_F(TachimetroTest, RepeatedReadingGivesNoStepAndTheNextStepSpansTheWait) {
    at(1);
    w.frames(1, 0.5);
    EXPECT_EQ(steps(), 1);
    w.frames(30, 0.5);
    EXPECT_EQ(steps(), 1);
    at(2);
    w.frames(1, 0.5);
    EXPECT_EQ(steps(), 2);
    EXPECT_FLOAT_EQ(t->lastTimeInSeconds, 15.5f);
}

TEST_F(TachimetroTest, ZeroReadingIsNoPositionButOneZeroCoordinateIs) {
    w.platform.location.reading = {};
    w.frames(4, 0.5);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(t->latA, 42.5f) << "the reference point stays";
    // The prime meridian, 1,000 km west: after hours without a fix, so a plausible drive.
    w.platform.location.reading = {42.5f, 0.0f, 0, 0, 0};
    w.frames(1, 20000);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(t->lonA, 0.0f);
}

TEST_F(TachimetroTest, ImplausibleAccelerationAddsNothingAndFreezesTheNeedle) {
    at(1);
    twoSeconds();
    const float total = t->overallDistance;
    const std::string shown = textOf(w, "SPEED");
    at(9);  // 44 m in half a second: from 10 to 320 km/h
    w.frames(1, 0.5);
    EXPECT_GE(t->acceleration, 10);
    EXPECT_EQ(t->overallDistance, total);
    EXPECT_EQ(controller->kilometers, total);
    w.frames(4, 0.5);
    EXPECT_EQ(textOf(w, "SPEED"), shown);
}

// A glitch 50 km away and back: neither the jump nor the way back is a step. The way back is the
// one a filter of rising speeds alone lets through: it is slower than the jump (the glitch lasted
// longer than the step before it), so its acceleration is negative.
TEST_F(TachimetroTest, GlitchAndTheWayBackAddNothing) {
    at(1);
    twoSeconds();
    const double total = t->overallDistance;
    const int before = steps();
    w.platform.location.reading = {42.95f, 12.5f, 0, 0, 0};  // 50 km north, for three seconds
    w.frames(6, 0.5);
    EXPECT_EQ(t->latA, 42.5f + stepDegrees) << "the glitch became the reference";
    at(1);  // back where it was: no step at all
    w.frames(1, 0.5);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(t->overallDistance, total);
    EXPECT_EQ(controller->kilometers, float(total));
    // Driving on counts as before.
    at(2);
    w.frames(1, 0.5);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_NEAR(t->overallDistance - total, 5.56, 0.05);
    const auto& lines = w.logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.rfind("VVV ::: reading ignored, ", 0) == 0; }),
              1);
}

// The same jump after ten minutes without a fix (a tunnel) is a drive at 300 km/h: it counts.
TEST_F(TachimetroTest, JumpAfterALongGapCounts) {
    w.platform.location.reading = {};
    w.frames(600, 1);
    w.platform.location.reading = {42.95f, 12.5f, 0, 0, 0};
    w.frames(1, 0.5);
    EXPECT_EQ(t->latA, 42.95f);
    EXPECT_EQ(steps(), 1);
    EXPECT_NEAR(t->overallDistance, 50040, 100);
}

// Without a current fix the speed is unknown and nothing counts, whatever the last known
// position does; when the fix comes back the first reading is a new reference point, so the
// first step measures a second of driving, not the whole gap.
TEST_F(TachimetroTest, NoFixShowsNoSpeedCountsNothingAndResumesFromTheNextReading) {
    at(1);
    twoSeconds();
    at(2);
    twoSeconds();
    ASSERT_EQ(textOf(w, "SPEED"), "010 Km/h");
    const double total = t->overallDistance;
    const int before = steps();

    w.platform.location.fixCurrent = false;
    for (int k = 3; k <= 10; ++k) {  // the reading moves on without a fix: counts nothing
        at(k);
        twoSeconds();
    }
    EXPECT_EQ(textOf(w, "SPEED"), "--- Km/h");
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(t->overallDistance, total);
    w.frames(60, 1);
    EXPECT_NEAR(w.scene().require("TACHIMETRO_LANCETTA").localEulerAngles().y, 230, 0.01)
        << "the needle eases back to the dial's zero";

    // Back after a minute, 100 steps on (555 m): that stretch is not a step.
    w.platform.location.fixCurrent = true;
    at(100);
    w.frames(4, 0.5);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(t->overallDistance, total);
    EXPECT_EQ(textOf(w, "SPEED"), "--- Km/h") << "no speed before the next accepted step";
    at(101);
    w.frames(1, 0.5);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FLOAT_EQ(t->lastTimeInSeconds, 2);
    EXPECT_NEAR(t->overallDistance - total, 5.56, 0.05);
    EXPECT_EQ(textOf(w, "SPEED"), "010 Km/h");
}

// Standing still: readings that wander within their own horizontal error are no movement.
struct JitterCase {
    const char* name;
    float errorMetres;  // 0: the reading carries none
    bool counts;
};

class StandstillTest : public ::testing::TestWithParam<JitterCase> {};

TEST_P(StandstillTest, JitterBelowTheErrorIsNotCounted) {
    HeadlessWorld w;
    addController(w);
    auto& t = addSpeedometer(w);
    w.platform.location.currentStatus = LocationStatus::running;
    // Within 3.3 m of the true position, a new one every second, for twenty minutes.
    const float d = 0.00003f;
    const float jitter[][2] = {{0, 0}, {d, 0}, {0, d}, {-d, 0}, {0, -d}, {d / 2, -d / 2}};
    for (int i = 0; i < 1200; ++i) {
        const float* j = jitter[i % 6];
        w.platform.location.reading = {42.5f + j[0], 12.5f + j[1], 0, GetParam().errorMetres, 0};
        w.frames(2, 0.5);
    }
    if (GetParam().counts) {
        EXPECT_GT(t.overallDistance, 100) << "without an error estimate every step counts";
    } else {
        EXPECT_EQ(t.overallDistance, 0);
        EXPECT_EQ(textOf(w, "SPEED"), "000 Km/h");
    }
}

INSTANTIATE_TEST_SUITE_P(Parked, StandstillTest,
                         ::testing::Values(JitterCase{"errorOf8m", 8, false},
                                           JitterCase{"noErrorKnown", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Creeping at 2 m a second with an 8 m error: each reading is within the error of the last, but
// the reference stays until the car has left the error behind, so the drive still adds up.
TEST_F(TachimetroTest, SlowDriveWithinTheErrorStillCounts) {
    const float twoMetres = 2 / 111195.0f;
    for (int i = 1; i <= 60; ++i) {
        w.platform.location.reading = {42.5f + float(i) * twoMetres, 12.5f, 0, 8, 0};
        w.frames(2, 0.5);
    }
    EXPECT_NEAR(t->overallDistance, 120, 9);
}

// At 200,000 km a float's spacing is 16 m: 5.5 m steps would vanish, and did.
TEST_F(TachimetroTest, ReachingTwoHundredThousandKilometresKeepsCounting) {
    t->setKilometers(2e8f);
    for (int k = 1; k <= 10; ++k) {
        at(k);
        twoSeconds();
    }
    EXPECT_NEAR(t->overallDistance - 2e8, 10 * 5.56, 0.5);
    EXPECT_EQ(textOf(w, "KILOMETRI"), "200000.06 Km");
    // The settings file keeps its seven digits.
    EXPECT_EQ(fileLines(w.settingsPath())[SettingsRecord::line.kilometers],
              numbers::general(float(t->overallDistance)));
}

struct NeedleCase {
    float speed;
    const char* text;
    float angle;  // the needle's local angle about its vertical axis once settled, [0, 360)
};

class NeedleTest : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleTest, SpeedTextAndNeedleAreClampedToTheDial) {
    HeadlessWorld w;
    auto& t = addSpeedometer(w);
    for (int i = 0; i < 300; ++i) t.updateLancetta(GetParam().speed);
    EXPECT_EQ(textOf(w, "SPEED"), GetParam().text);
    EXPECT_NEAR(w.scene().require("TACHIMETRO_LANCETTA").localEulerAngles().y, GetParam().angle,
                0.01);
}

// The same speed frame after frame still writes its text: what else wrote there is replaced.
TEST(TachimetroSpeedText, TheSameSpeedAgainRestoresItsText) {
    HeadlessWorld w;
    auto& t = addSpeedometer(w);
    t.updateLancetta(57);
    w.scene().require("SPEED").requireTextMesh().text = std::string("--- Km/h");
    t.updateLancetta(57);
    EXPECT_EQ(textOf(w, "SPEED"), "057 Km/h");
    t.updateLancetta(58);
    EXPECT_EQ(textOf(w, "SPEED"), "058 Km/h");
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, NeedleTest,
    // Past the dial's end the digits tell the true speed; only the needle stops at 130.
    ::testing::Values(NeedleCase{0, "000 Km/h", 230}, NeedleCase{57, "057 Km/h", 116},
                      NeedleCase{99.5f, "100 Km/h", 31}, NeedleCase{130, "130 Km/h", 330},
                      NeedleCase{150, "150 Km/h", 330}, NeedleCase{180, "180 Km/h", 330},
                      NeedleCase{1500, "999 Km/h", 330}, NeedleCase{-12, "000 Km/h", 230}));

// The same speeds in mph, on the 0 to 80 mph face: 230 degrees at 0, -30 at 80.
class MphNeedleTest : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(MphNeedleTest, SpeedTextAndNeedleInMph) {
    HeadlessWorld w;
    w.platform.config.units.speed = UnitsConfig::Speed::mph;
    auto& t = addSpeedometer(w);
    for (int i = 0; i < 300; ++i) t.updateLancetta(GetParam().speed);
    EXPECT_EQ(textOf(w, "SPEED"), GetParam().text);
    EXPECT_NEAR(w.scene().require("TACHIMETRO_LANCETTA").localEulerAngles().y, GetParam().angle,
                0.01);
}

INSTANTIATE_TEST_SUITE_P(Speeds, MphNeedleTest,
                         ::testing::Values(NeedleCase{0, "000 mph", 230},
                                           NeedleCase{50, "031 mph", 129.0271f},
                                           NeedleCase{64.37376f, "040 mph", 100},
                                           NeedleCase{128.74752f, "080 mph", 330},
                                           NeedleCase{200, "124 mph", 330}));

TEST(TachimetroUnits, OdometerInMilesAndTheSettingsFileInMetres) {
    HeadlessWorld w;
    w.platform.config.units.speed = UnitsConfig::Speed::mph;
    addController(w);
    auto& t = addSpeedometer(w);
    w.frames(1);
    EXPECT_EQ(textOf(w, "KILOMETRI"), "0000.00 mi") << "in miles from the first frame";
    t.setKilometers(19956);  // 12.4 miles
    EXPECT_EQ(textOf(w, "KILOMETRI"), "0012.40 mi");
    EXPECT_EQ(fileLines(w.settingsPath())[68], "19956");
}

struct DistanceCase {
    float lat1, lon1, lat2, lon2;
    float metres;
};

class HaversineTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(HaversineTest, DistanceInMetres) {
    HeadlessWorld w;
    auto& t = addSpeedometer(w);
    const auto& c = GetParam();
    // CalculateDistances takes longitude first.
    const float d = t.CalculateDistances(c.lon1, c.lat1, c.lon2, c.lat2);
    EXPECT_NEAR(d, c.metres, std::max(0.02f, c.metres * 2e-5f));
    EXPECT_EQ(t.lastDistanceInMeters, d);
    EXPECT_EQ(w.logLines().back().rfind("VVV ::: lastDistanceInMeters = ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, HaversineTest,
    ::testing::Values(DistanceCase{0, 0, 0, 1, 111194.92f}, DistanceCase{0, 0, 1, 0, 111194.92f},
                      DistanceCase{42.5f, 12.5f, 42.501f, 12.501f, 138.12f},
                      DistanceCase{42.499f, 12.499f, 42.501f, 12.501f, 276.24f},
                      DistanceCase{42.5f, 12.5f, 42.5001f, 12.5f, 11.03f},
                      DistanceCase{48.8566f, 2.3522f, 51.5074f, -0.1278f, 343555.9f},
                      DistanceCase{0, 179.5f, 0, -179.5f, 111196.1f},
                      DistanceCase{10, 10, 10, 10, 0}));

TEST_F(TachimetroTest, AcceptedStepIsInTheSettingsFileAtOnce) {
    at(1);
    twoSeconds();
    auto lines = fileLines(w.settingsPath());
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[SettingsRecord::line.kilometers], numbers::general(float(t->overallDistance)));
    EXPECT_GT(t->overallDistance, 5);
}

TEST_F(TachimetroTest, ResetIsStoredSoARestartShowsZero) {
    t->setKilometers(5000);
    ASSERT_EQ(fileLines(w.settingsPath())[SettingsRecord::line.kilometers], "5000");
    t->resetContaKilometri();
    EXPECT_EQ(fileLines(w.settingsPath())[SettingsRecord::line.kilometers], "0");

    // The next start reads the file back into a new dashboard.
    HeadlessWorld next;
    std::filesystem::copy_file(w.settingsPath(), next.settingsPath());
    addController(next);
    auto& again = addSpeedometer(next);
    next.frames(2);
    EXPECT_EQ(again.overallDistance, 0);
    EXPECT_EQ(textOf(next, "KILOMETRI"), "0000.00 Km");
}

TEST(TachimetroRestore, StoredTotalIsShownAndWrittenBack) {
    HeadlessWorld w;
    auto stored = SettingsRecord{}.toLines();
    stored[SettingsRecord::line.kilometers] = "12345678";  // more digits than a save writes
    w.writeSettings(stored);
    addController(w);
    auto& t = addSpeedometer(w);
    w.frames(1);
    EXPECT_EQ(t.overallDistance, 12345678);
    EXPECT_EQ(textOf(w, "KILOMETRI"), "12345.68 Km");
    EXPECT_EQ(fileLines(w.settingsPath())[SettingsRecord::line.kilometers], "1.234568E+07");
}

}  // namespace
}  // namespace cruscotto
