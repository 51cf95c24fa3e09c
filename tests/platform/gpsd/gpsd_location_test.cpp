#include "platform/gpsd/gpsd_location.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/number_format.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/gps_fake.hpp"
#include "tests/support/nmea_log.hpp"

namespace cruscotto {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

// gpsfake plays the log into a gpsd of its own on 127.0.0.1:port, 0.1 s per sentence.
std::unique_ptr<GpsFake> playLog(const std::string& log, int port) {
    const std::string path = ::testing::TempDir() + "gpsd_test_" + numbers::integer(port) + ".nmea";
    std::ofstream(path) << log;
    return std::make_unique<GpsFake>(path, port);
}

// Polls as the frame loop does until done() or the time is up; the longest poll is returned.
double pollUntil(GpsdLocation& g, const std::function<bool()>& done, double seconds) {
    double longest = 0;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < until) {
        auto t0 = Clock::now();
        g.poll();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return longest;
}

class GpsdLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("gpsfake") || !haveProgram("gpsd")) GTEST_SKIP() << "gpsd not installed";
        port = freeLoopbackPort();
    }
    int port = 0;
};

TEST_F(GpsdLocationTest, NothingListeningFailsAndLeavesZeros) {
    GpsdLocation g("127.0.0.1", numbers::integer(port));
    EXPECT_EQ(g.status(), LocationStatus::stopped);
    g.start(1, 1);
    EXPECT_EQ(g.status(), LocationStatus::failed);
    EXPECT_EQ(g.lastReading().latitude, 0);
    EXPECT_EQ(g.lastReading().longitude, 0);
}

TEST_F(GpsdLocationTest, DisabledByTheUserNeverConnects) {
    auto fake = playLog(driveNorth(5), port);
    ASSERT_TRUE(waitForPort(port, 5));
    GpsdLocation g("127.0.0.1", numbers::integer(port), false);
    EXPECT_FALSE(g.isEnabledByUser());
    g.start(1, 1);
    g.poll();
    EXPECT_EQ(g.status(), LocationStatus::failed);
    EXPECT_FALSE(g.connected());
}

TEST_F(GpsdLocationTest, FollowsTheFixesOfARealGpsd) {
    auto fake = playLog(driveNorth(90), port);
    ASSERT_TRUE(waitForPort(port, 5)) << "gpsfake did not open its port";
    GpsdLocation g("127.0.0.1", numbers::integer(port));
    g.start(1, 1);
    EXPECT_EQ(g.status(), LocationStatus::initializing);
    double longest = pollUntil(
        g, [&] { return g.status() == LocationStatus::running; }, 15);
    ASSERT_EQ(g.status(), LocationStatus::running);
    const float first = g.lastReading().latitude;
    EXPECT_NEAR(g.lastReading().longitude, driveNorthLongitude, 1e-5);
    EXPECT_NEAR(first, driveNorthLatitude(0), 0.002);
    EXPECT_NEAR(g.lastReading().altitude, 545.4, 0.01);
    longest = std::max(longest, pollUntil(
                                    g, [&] { return g.lastReading().latitude > first; }, 5));
    EXPECT_GT(g.lastReading().latitude, first) << "the reading did not move on";
    EXPECT_LT(longest, 0.1) << "a poll waited for gpsd";
}

TEST_F(GpsdLocationTest, ReconnectsWhenGpsdComesBack) {
    auto fake = playLog(driveNorth(90), port);
    ASSERT_TRUE(waitForPort(port, 5));
    GpsdLocation g("127.0.0.1", numbers::integer(port));
    g.start(1, 1);
    pollUntil(
        g, [&] { return g.status() == LocationStatus::running; }, 15);
    ASSERT_EQ(g.status(), LocationStatus::running);
    const LocationReading before = g.lastReading();

    fake->stop();
    pollUntil(
        g, [&] { return !g.connected(); }, 5);
    EXPECT_FALSE(g.connected());
    EXPECT_NE(g.status(), LocationStatus::running);
    EXPECT_EQ(g.lastReading().latitude, before.latitude) << "the last position is kept";

    fake = playLog(driveNorth(90), port);
    ASSERT_TRUE(waitForPort(port, 5));
    pollUntil(
        g, [&] { return g.status() == LocationStatus::running; }, 15);
    EXPECT_TRUE(g.connected());
    EXPECT_EQ(g.status(), LocationStatus::running);
}

}  // namespace
}  // namespace cruscotto
