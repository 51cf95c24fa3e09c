// The instruments on a consumer receiver's fixes: positions off by 5 to 50 m, the error wandering
// as it does, one fix a second, the car speeding up and braking over seconds.
#include "location/standstill.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/noisy_drive.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// The dashboard on a drive: speedometer, compass and map, each fix shown for a second of frames.
class DriveWorld {
public:
    DriveWorld() {
        addController(w);
        speedometer = &addSpeedometer(w);
        compass = &addCompass(w);
        map = &addMap(w);
        w.platform.location.currentStatus = LocationStatus::running;
        w.frames(1);
    }
    // Plays the fix for a second; what the dashboard shows at its end.
    struct Shown {
        double t;
        int kmh;  // the speed digits, -1 for none
        double odometer;
        float compassDir;
        float mapTurn;  // the map surface's turn, [0, 360)
    };
    Shown play(const DriveFix& f, float error) {
        w.platform.location.reading = {float(f.lat), float(f.lon), 0, error, f.t};
        w.frames(10, 0.1);
        const std::string text = textOf(w, "SPEED");
        return {f.t, numbers::parseInt32(text.substr(0, 3)).value_or(-1),
                speedometer->overallDistance, compass->dir,
                w.scene().require("MapArea").localEulerAngles().y};
    }
    std::vector<Shown> drive(const std::vector<DriveFix>& fixes, float error) {
        std::vector<Shown> shown;
        for (const DriveFix& f : fixes) shown.push_back(play(f, error));
        return shown;
    }

    HeadlessWorld w;
    Tachimetro* speedometer = nullptr;
    Compass* compass = nullptr;
    MapTile* map = nullptr;
};

// The smallest difference between two angles in degrees.
float angleApart(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

struct RoadCase {
    const char* name;
    double kmh;     // the cruise
    float error;    // metres, as the receiver reports it
    bool crawl;     // the walking-pace crawl is shown (errors up to 20 m)
    float heading;  // degrees the compass and the map may be off the course
};

class RoadTest : public ::testing::TestWithParam<RoadCase> {};

// From rest up to the cruise, a minute of it, braking to a stop, two minutes parked, a minute's
// crawl at walking pace (shown where the error is at most 20 m), and parked again.
TEST_P(RoadTest, SpeedIsShownAndTheDistanceCounted) {
    const RoadCase& c = GetParam();
    const double course = 30;
    const double reach = 20 + c.kmh / 3.6 / 1.5;  // when the cruise speed is reached
    const double cruiseEnd = 20 + std::ceil(c.kmh / 3.6 / 1.5) + 60;
    const double stopped = cruiseEnd + c.kmh / 3.6 / 2;
    const double parkEnd = cruiseEnd + std::ceil(c.kmh / 3.6 / 2) + 120;
    const double crawlEnd = parkEnd + 2 + 60;
    const auto fixes = noisyDrive({{20, 0},
                                   {cruiseEnd - 20, c.kmh},
                                   {parkEnd - cruiseEnd, 0},
                                   {crawlEnd - parkEnd, 5},
                                   {60, 0}},
                                  {.wanderMetres = 0.4 * c.error, .seed = 7});
    DriveWorld d;
    const auto shown = d.drive(fixes, c.error);
    auto at = [&](double t) { return shown[size_t(t)]; };

    // Thirty seconds into the cruise the digits show it, and keep showing it.
    const double tolerance = std::max(0.1 * c.kmh, 3.0);
    for (double t = std::ceil(reach + 30); t <= cruiseEnd; ++t)
        ASSERT_NEAR(at(t).kmh, c.kmh, tolerance) << "at " << t << " s";
    // The compass and the map follow the course, taken from plain differences of degrees.
    const double pi = 3.14159265358979323846;
    const float dLat = float(std::cos(course * pi / 180));
    const float dLon = float(std::sin(course * pi / 180) / std::cos(41.9 * pi / 180));
    const float heading = std::atan2(dLon, dLat) * 57.29578f;
    // A course needs a move of half again the error.
    const double courseAfter = reach + 30 + 1.5 * c.error / (c.kmh / 3.6);
    for (double t = std::ceil(courseAfter); t <= cruiseEnd; t += 4) {
        EXPECT_LT(angleApart(at(t).compassDir, -heading), c.heading) << "at " << t << " s";
        EXPECT_LT(angleApart(at(t).mapTurn, 180 - heading), c.heading) << "at " << t << " s";
    }

    // Parked: the digits come down to 000 and then nothing counts or turns.
    const double settled = stopped + 20;
    for (double t = std::ceil(settled); t <= parkEnd; ++t) {
        ASSERT_EQ(at(t).kmh, 0) << "at " << t << " s";
        ASSERT_EQ(at(t).odometer, at(settled).odometer) << "at " << t << " s";
        ASSERT_EQ(at(t).compassDir, at(settled).compassDir) << "at " << t << " s";
        ASSERT_NEAR(at(t).mapTurn, at(settled).mapTurn, 0.5) << "at " << t << " s";
    }
    // The drive up to there is counted, and so is the whole: within 5 %, or the error where a
    // walk is too short for that.
    auto counted = [&](double driven) { return std::max(0.05 * driven, double(c.error)); };
    EXPECT_NEAR(at(parkEnd).odometer, fixes[size_t(parkEnd)].metres,
                counted(fixes[size_t(parkEnd)].metres));

    if (c.crawl) {
        EXPECT_NEAR(shown.back().odometer, fixes.back().metres, counted(fixes.back().metres));
        for (double t = parkEnd + 30; t <= crawlEnd; ++t)
            ASSERT_NEAR(at(t).kmh, 5, 3) << "at " << t << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, RoadTest,
                         ::testing::Values(RoadCase{"city30err5", 30, 5, true, 15},
                                           RoadCase{"city30err17", 30, 17, true, 15},
                                           RoadCase{"city50err5", 50, 5, true, 15},
                                           RoadCase{"city50err17", 50, 17, true, 15},
                                           RoadCase{"road90err5", 90, 5, true, 15},
                                           RoadCase{"road90err17", 90, 17, true, 15},
                                           RoadCase{"walk5err17", 5, 17, true, 25},
                                           RoadCase{"walk5err20", 5, 20, true, 25},
                                           RoadCase{"city30err50", 30, 50, false, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// Twenty minutes parked with 17 m of error wandering within 8 m: nothing counts, nothing turns.
TEST(Parked, TwentyMinutesOfWanderCountNothingAndTurnNothing) {
    const auto fixes = noisyDrive({{1200, 0}}, {.wanderMetres = 8, .seed = 3});
    DriveWorld d;
    const auto shown = d.drive(fixes, 17);
    EXPECT_LT(shown.back().odometer, 20);
    for (const auto& s : shown) {
        ASSERT_EQ(s.compassDir, 0) << "at " << s.t << " s";
        ASSERT_NEAR(s.mapTurn, 0, 0.01) << "at " << s.t << " s";
    }
    EXPECT_EQ(shown.back().kmh, 0);
}

// The place where the car stands is a mean of its readings: on the antimeridian, half of them
// read +180 and half -180, and their mean must not land on the prime meridian.
TEST(Parked, StandingOnTheAntimeridianStaysStanding) {
    location::Standstill s;
    const float lat = -16.8f;
    float seconds = 0;
    auto reading = [&](int i) { return (i % 2 ? 179.99997f : -179.99997f); };
    for (int i = 0; i < 40 && !s.standing(); ++i) {
        seconds += 1;
        ASSERT_TRUE(s.holds(lat, 179.99997f, lat, reading(i), 10, seconds));
        s.comesToStand();
    }
    ASSERT_TRUE(s.standing());
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(s.holds(lat, 179.99997f, lat, reading(i), 10, 60));
}

}  // namespace
}  // namespace cruscotto
