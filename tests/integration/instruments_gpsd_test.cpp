// The speedometer and the compass following a drive that gpsfake plays into a real gpsd.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/gpsd/gpsd_location.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/gps_fake.hpp"
#include "tests/support/nmea_log.hpp"
#include "tests/support/noisy_drive.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

TEST(InstrumentsOnGpsd, SpeedometerAndCompassFollowTheDrive) {
    if (!haveProgram("gpsfake") || !haveProgram("gpsd")) GTEST_SKIP() << "gpsd not installed";
    TempDir dir("cruscotto-gpsd");
    std::ofstream(dir.file("drive.nmea")) << driveNorth(30);
    const int port = freeLoopbackPort();
    // An epoch (two sentences) every half second; the dashboard's clock runs twice as fast, so
    // each one-second epoch of the log lasts one second for the instruments too.
    GpsFake fake(dir.file("drive.nmea"), port, "0.25");
    ASSERT_TRUE(waitForPort(port, 5)) << "gpsfake did not open its port";
    GpsdLocation gps("127.0.0.1", numbers::integer(port));

    HeadlessWorld w;
    w.engine->services().locationIn = &gps;
    auto& controller = addController(w);
    auto& speedometer = addSpeedometer(w);
    auto& compass = addCompass(w);
    auto last = Clock::now();
    const auto until = last + std::chrono::seconds(9);
    while (Clock::now() < until && speedometer.overallDistance < 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        w.frames(1, 2 * std::chrono::duration<double>(now - last).count());
        last = now;
    }
    // 18.5 m a second is 67 km/h.
    const std::string speed = textOf(w, "SPEED");
    ASSERT_EQ(speed.size(), 8u) << speed;
    const int kmh = numbers::parseInt32(speed.substr(0, 3)).value_or(-1);
    EXPECT_NEAR(kmh, 67, 6) << speed;
    EXPECT_GE(speedometer.overallDistance, 100) << "the odometer did not follow the drive";
    // The controller keeps what the settings file stores: the total as a float.
    EXPECT_EQ(controller.kilometers, float(speedometer.overallDistance));
    EXPECT_EQ(textOf(w, "KILOMETRI").substr(0, 6), "0000.1");

    EXPECT_EQ(textOf(w, "TxtLat").substr(0, 6), "48 07 ");
    EXPECT_EQ(textOf(w, "TxtLat").substr(textOf(w, "TxtLat").size() - 2), " N");
    EXPECT_EQ(textOf(w, "TxtLon").substr(0, 4), "11 3");
    EXPECT_NEAR(compass.lat, driveNorthLatitude(10), 0.003);
    EXPECT_NEAR(compass.dir, 0, 0.01) << "heading north";
    EXPECT_EQ(w.scene().require("GPSIndicator").renderer()->material.color, (Color{1, 1, 1, 1}));
}

// gpsd killed mid-drive: within a few seconds no speed, a dark mark, and the odometer stands;
// gpsd back: the instruments follow the drive again.
TEST(InstrumentsOnGpsd, GpsdGoneMidDriveShowsNoSpeedUntilItComesBack) {
    if (!haveProgram("gpsfake") || !haveProgram("gpsd")) GTEST_SKIP() << "gpsd not installed";
    TempDir dir("cruscotto-gpsd");
    std::ofstream(dir.file("drive.nmea")) << driveNorth(60);
    const int port = freeLoopbackPort();
    auto fake = std::make_unique<GpsFake>(dir.file("drive.nmea"), port, "0.25");
    ASSERT_TRUE(waitForPort(port, 5)) << "gpsfake did not open its port";
    GpsdLocation gps("127.0.0.1", numbers::integer(port));

    HeadlessWorld w;
    w.engine->services().locationIn = &gps;
    addController(w);
    auto& speedometer = addSpeedometer(w);
    addCompass(w);
    auto last = Clock::now();
    auto runUntil = [&](double seconds, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until && !done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = Clock::now();
            w.frames(1, 2 * std::chrono::duration<double>(now - last).count());
            last = now;
        }
    };
    const Color lit{1, 1, 1, 1};
    auto mark = [&] { return w.scene().require("GPSIndicator").renderer()->material.color; };
    runUntil(9, [&] { return speedometer.overallDistance > 50 && mark() == lit; });
    ASSERT_GT(speedometer.overallDistance, 50) << "the drive did not start";
    ASSERT_NE(textOf(w, "SPEED").substr(0, 3), "---");

    fake->stop();
    runUntil(8, [&] { return textOf(w, "SPEED") == "--- Km/h" && !(mark() == lit); });
    EXPECT_EQ(textOf(w, "SPEED"), "--- Km/h");
    EXPECT_FALSE(mark() == lit) << "the mark stayed lit without gpsd";
    const double total = speedometer.overallDistance;
    runUntil(2, [] { return false; });
    EXPECT_EQ(speedometer.overallDistance, total);

    fake = std::make_unique<GpsFake>(dir.file("drive.nmea"), port, "0.25");
    ASSERT_TRUE(waitForPort(port, 5));
    runUntil(15, [&] { return textOf(w, "SPEED") != "--- Km/h" && mark() == lit; });
    EXPECT_NE(textOf(w, "SPEED"), "--- Km/h") << "no speed after gpsd came back";
    EXPECT_EQ(mark(), lit);
}

// A drive through the real gpsd with the error a consumer receiver reports (gpsd makes 17.1 m of
// it from the log's HDOP of 0.9) and positions off by as much as it says. gpsfake plays ten
// epochs a second and the dashboard's clock follows the fixes' own times, so a busy machine
// that delivers two fixes at once changes nothing but the length of one step.
class GpsdDriveTest : public ::testing::TestWithParam<double> {};

TEST_P(GpsdDriveTest, SpeedIsShownAndTheDistanceCounted) {
    if (!haveProgram("gpsfake") || !haveProgram("gpsd")) GTEST_SKIP() << "gpsd not installed";
    const double kmh = GetParam();
    const double cruiseFrom = 5 + kmh / 3.6 / 1.5;
    const auto fixes =
        noisyDrive({{5, 0}, {cruiseFrom - 5 + 40, kmh}}, {.wanderMetres = 7, .seed = 11});
    TempDir dir("cruscotto-gpsd");
    std::ofstream(dir.file("drive.nmea")) << nmeaLog(fixes, 0.9);
    const int port = freeLoopbackPort();
    GpsFake fake(dir.file("drive.nmea"), port, "0.05");
    ASSERT_TRUE(waitForPort(port, 5)) << "gpsfake did not open its port";
    GpsdLocation gps("127.0.0.1", numbers::integer(port));

    HeadlessWorld w;
    w.engine->services().locationIn = &gps;
    addController(w);
    auto& speedometer = addSpeedometer(w);
    w.frames(1);
    // The log's first epoch, 2024-05-01 12:00:00 UTC; gpsd reports from a few epochs on.
    const double first = 1714564800;
    double last = 0;
    std::vector<int> shown;  // the speed digits after each second of the drive
    float error = 0;
    size_t seenFrom = 0;  // the first epoch gpsd reported
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until && last - first < fixes.back().t) {
        gps.poll();
        const LocationReading r = gps.lastReading();
        if (r.timestamp <= 0 || r.timestamp == last) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (last == 0) {
            last = r.timestamp - 1;
            seenFrom = size_t(std::lround(r.timestamp - first));
        }
        error = r.horizontalAccuracy;
        w.frames(10, (r.timestamp - last) / 10);
        last = r.timestamp;
        const std::string text = textOf(w, "SPEED");
        shown.resize(size_t(std::lround(last - first)) + 1, -1);
        shown.back() = numbers::parseInt32(text.substr(0, 3)).value_or(-1);
    }
    ASSERT_GE(last - first, fixes.back().t) << "the drive did not come through";
    EXPECT_GE(error, 15);
    EXPECT_LE(error, 20);
    // Thirty seconds into the cruise the digits show it.
    for (size_t t = size_t(std::ceil(cruiseFrom + 30)); t < shown.size(); ++t)
        EXPECT_NEAR(shown[t], kmh, std::max(0.1 * kmh, 3.0)) << "at " << t << " s";
    // Counted up to the step under way: at most one error and two seconds of driving short.
    ASSERT_LT(seenFrom, fixes.size());
    const double driven = fixes.back().metres - fixes[seenFrom].metres;
    EXPECT_LE(speedometer.overallDistance, 1.05 * driven);
    EXPECT_GE(speedometer.overallDistance, 0.95 * driven - (error + 2 * kmh / 3.6));
}

INSTANTIATE_TEST_SUITE_P(Speeds, GpsdDriveTest, ::testing::Values(30.0, 50.0, 90.0),
                         [](const auto& info) {
                             return numbers::integer(int(info.param)) + "kmh";
                         });

}  // namespace
}  // namespace cruscotto
