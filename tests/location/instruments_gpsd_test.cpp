// The speedometer and the compass following a drive that gpsfake plays into a real gpsd.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/number_format.hpp"
#include "platform/gpsd/gpsd_location.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/gps_fake.hpp"
#include "tests/support/nmea_log.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

TEST(InstrumentsOnGpsd, SpeedometerAndCompassFollowTheDrive) {
    // Both programs are needed, as gpsfake starts gpsd itself; a machine without them reports a
    // skip and not a failure.
    if (!haveProgram("gpsfake") || !haveProgram("gpsd")) GTEST_SKIP() << "gpsd not installed";
    TempDir dir("cruscotto-gpsd");
    std::ofstream(dir.file("drive.nmea")) << driveNorth(30);
    const int port = freeLoopbackPort();
    // An epoch (two sentences) every half second; the dashboard's clock runs twice as fast, so
    // each one-second epoch of the log lasts one second for the instruments too.
    GpsFake fake(dir.file("drive.nmea"), port, "0.25");
    // The client is made only once something listens on the port, so that a slow start of gpsd
    // does not eat into the drive.
    ASSERT_TRUE(waitForPort(port, 5)) << "gpsfake did not open its port";
    GpsdLocation gps("127.0.0.1", numbers::integer(port));

    // Declared after gps and so destroyed before it, because the engine's services hold only a
    // pointer to gps. That pointer is set before the instruments are added, so they start on gpsd
    // and not on the headless location service.
    HeadlessWorld w;
    w.engine->services().locationIn = &gps;
    auto& controller = addController(w);
    auto& speedometer = addSpeedometer(w);
    auto& compass = addCompass(w);
    auto last = Clock::now();
    const auto until = last + std::chrono::seconds(9);
    // At 18.5 m a second, 100 m take about 5.4 instrument seconds, or 2.7 real ones. The
    // nine-second limit leaves room for gpsd to start up and get its first fix.
    while (Clock::now() < until && speedometer.overallDistance < 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        // The frame gets the time that really passed, doubled, and not a nominal 10 ms, since a
        // sleep may last longer than asked and the distance would then drift from the log.
        w.frames(1, 2 * std::chrono::duration<double>(now - last).count());
        last = now;
    }
    // 18.5 m a second is 67 km/h.
    const std::string speed = textOf(w, "SPEED");
    ASSERT_EQ(speed.size(), 8u) << speed;
    // Text that is not a number, such as the dashes shown without a speed, becomes -1 and fails
    // the comparison below with the text in its message.
    const int kmh = numbers::parseInt32(speed.substr(0, 3)).value_or(-1);
    EXPECT_NEAR(kmh, 67, 6) << speed;
    EXPECT_GE(speedometer.overallDistance, 100) << "the odometer did not follow the drive";
    // The controller keeps what the settings file stores: the total as a float.
    EXPECT_EQ(controller.kilometers, float(speedometer.overallDistance));
    // The loop stops on the first frame at or past 100 m, so the kilometre text has just reached
    // its first tenth.
    EXPECT_EQ(textOf(w, "KILOMETRI").substr(0, 6), "0000.1");

    EXPECT_EQ(textOf(w, "TxtLat").substr(0, 6), "48 07 ");
    EXPECT_EQ(textOf(w, "TxtLat").substr(textOf(w, "TxtLat").size() - 2), " N");
    EXPECT_EQ(textOf(w, "TxtLon").substr(0, 4), "11 3");
    // The loop does not end at a fixed point of the drive. 0.003 degrees of latitude are about 330
    // m, or some 18 seconds at this speed, which covers the spread.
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
    // Held by pointer so that a second gpsd can later take its place on the same port, while gps
    // stays the same client and has to find its way back by itself.
    auto fake = std::make_unique<GpsFake>(dir.file("drive.nmea"), port, "0.25");
    ASSERT_TRUE(waitForPort(port, 5)) << "gpsfake did not open its port";
    GpsdLocation gps("127.0.0.1", numbers::integer(port));

    HeadlessWorld w;
    w.engine->services().locationIn = &gps;
    addController(w);
    auto& speedometer = addSpeedometer(w);
    addCompass(w);
    auto last = Clock::now();
    // Returns when the condition holds or the time is up, without saying which, so the checks
    // after each call test the outcome again. The shared last carries the clock from one call to
    // the next: time spent between calls goes into the next call's first frame.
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
    // Taken only after the speed has gone. The following two real seconds are four for the
    // instruments, and the total must not change in them by even a rounding error, hence the exact
    // comparison.
    const double total = speedometer.overallDistance;
    runUntil(2, [] { return false; });
    EXPECT_EQ(speedometer.overallDistance, total);

    // The new GpsFake is built before the assignment destroys the old one, so the stop() above has
    // to come first: two of them cannot listen on one port.
    fake = std::make_unique<GpsFake>(dir.file("drive.nmea"), port, "0.25");
    ASSERT_TRUE(waitForPort(port, 5));
    runUntil(15, [&] { return textOf(w, "SPEED") != "--- Km/h" && mark() == lit; });
    EXPECT_NE(textOf(w, "SPEED"), "--- Km/h") << "no speed after gpsd came back";
    EXPECT_EQ(mark(), lit);
}

}  // namespace
}  // namespace cruscotto
