#include "platform/gpsd/gpsd_location.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/headless/headless_log.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/gps_fake.hpp"
#include "tests/support/nmea_log.hpp"
#include "text/number_format.hpp"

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
    // An epoch may come as a 2D report first (no altitude), then the 3D one.
    double longest = pollUntil(
        g, [&] { return g.status() == LocationStatus::running && g.lastReading().altitude != 0; },
        15);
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

// A drive, then gpsd killed, then started again: the fix is current while reports come, goes
// three seconds after the last one (the position stays, as the last known one), and comes back
// with the next report.
TEST_F(GpsdLocationTest, FixIsCurrentOnlyWhileGpsdReports) {
    auto fake = playLog(driveNorth(90), port);
    ASSERT_TRUE(waitForPort(port, 5));
    GpsdLocation g("127.0.0.1", numbers::integer(port));
    EXPECT_FALSE(g.hasCurrentFix()) << "not started";
    g.start(1, 1);
    EXPECT_FALSE(g.hasCurrentFix()) << "connected, no report yet";
    pollUntil(
        g, [&] { return g.hasCurrentFix(); }, 15);
    ASSERT_TRUE(g.hasCurrentFix());
    EXPECT_EQ(g.status(), LocationStatus::running);

    fake->stop();
    pollUntil(
        g, [&] { return !g.hasCurrentFix(); }, 8);
    EXPECT_FALSE(g.hasCurrentFix()) << "still current with gpsd gone";
    EXPECT_NEAR(g.lastReading().longitude, driveNorthLongitude, 1e-5) << "the last position stays";

    fake = playLog(driveNorth(90), port);
    ASSERT_TRUE(waitForPort(port, 5));
    pollUntil(
        g, [&] { return g.hasCurrentFix(); }, 15);
    EXPECT_TRUE(g.hasCurrentFix()) << "the fix did not come back with gpsd";
}

// A peer speaking gpsd's protocol with reports a real gpsd never sends (it checks what its
// receivers say), as a remote or non-conforming gpsd might: what the check is for. One client;
// its connection waits in the backlog until accepted, so no thread is needed.
class GpsdPeer {
public:
    GpsdPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(a.sin_port);
    }
    ~GpsdPeer() {
        if (client_ >= 0) ::close(client_);
        ::close(listener_);
    }
    int port() const { return port_; }
    void accept() {
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ < 0) throw std::runtime_error("no client came");
        send(
            R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})");
    }
    void send(const std::string& line) {
        const std::string out = line + "\r\n";
        if (::write(client_, out.data(), out.size()) != ssize_t(out.size()))
            throw std::runtime_error("cannot write to the client");
    }
    // A 3D fix; the coordinates as JSON number text, and the horizontal error when given.
    void fix(const std::string& lat, const std::string& lon, const std::string& eph = "") {
        send(R"({"class":"TPV","device":"/dev/ttyACM0","mode":3,"time":"2024-05-01T12:00:00.000Z",)"
             R"("lat":)" +
             lat + R"(,"lon":)" + lon + (eph.empty() ? "" : R"(,"eph":)" + eph) +
             R"(,"altMSL":545.4})");
    }
    // The receiver reporting that it has no fix.
    void noFix() { send(R"({"class":"TPV","device":"/dev/ttyACM0","mode":1})"); }

private:
    int listener_ = -1, client_ = -1, port_ = 0;
};

TEST(GpsdLocationPeer, PositionsOutOfRangeAreDroppedCountedAndLoggedOnce) {
    GpsdPeer peer;
    EventLog events;
    HeadlessLog log(events);
    GpsdLocation g("127.0.0.1", numbers::integer(peer.port()), true, &log);
    g.start(1, 1);
    ASSERT_TRUE(g.connected());
    peer.accept();
    peer.fix("48.1", "11.5");
    pollUntil(
        g, [&] { return g.status() == LocationStatus::running; }, 5);
    ASSERT_EQ(g.lastReading().latitude, 48.1f);

    // 1e308 is finite as a double and an infinity as a float.
    for (auto [lat, lon] : {std::pair{"95", "500"}, {"1e308", "11.5"}, {"48.1", "-180.5"}})
        peer.fix(lat, lon);
    pollUntil(
        g, [&] { return g.dropped() == 3; }, 5);
    EXPECT_EQ(g.dropped(), 3);
    EXPECT_EQ(g.lastReading().latitude, 48.1f);
    EXPECT_EQ(g.lastReading().longitude, 11.5f);
    EXPECT_EQ(g.status(), LocationStatus::running);

    peer.fix("48.2", "11.5");
    pollUntil(
        g, [&] { return g.lastReading().latitude != 48.1f; }, 5);
    EXPECT_EQ(g.lastReading().latitude, 48.2f);
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_EQ(events.lines()[0],
              "log: location (gpsd): dropped a position out of range (latitude 95, longitude "
              "500); any more are only counted");
}

// The receiver's own word: a TPV without a fix ends the fix at once, not three seconds later;
// eph comes with the reading as its horizontal error.
TEST(GpsdLocationPeer, ReportOfNoFixEndsTheFixAndEphIsTheError) {
    GpsdPeer peer;
    GpsdLocation g("127.0.0.1", numbers::integer(peer.port()));
    g.start(1, 1);
    ASSERT_TRUE(g.connected());
    peer.accept();
    peer.fix("48.1", "11.5", "7.5");
    pollUntil(
        g, [&] { return g.hasCurrentFix(); }, 5);
    ASSERT_TRUE(g.hasCurrentFix());
    EXPECT_EQ(g.lastReading().horizontalAccuracy, 7.5f);
    peer.noFix();
    // Well inside the three seconds after which the fix would end by age alone.
    pollUntil(
        g, [&] { return !g.hasCurrentFix(); }, 2);
    EXPECT_FALSE(g.hasCurrentFix()) << "the report of no fix was not taken at its word";
    EXPECT_EQ(g.lastReading().latitude, 48.1f) << "the last known position stays";
    // Without eph the error is unknown, not the last one.
    peer.fix("48.2", "11.5");
    pollUntil(
        g, [&] { return g.hasCurrentFix(); }, 5);
    EXPECT_TRUE(g.hasCurrentFix());
    EXPECT_EQ(g.lastReading().horizontalAccuracy, 0);
}

}  // namespace
}  // namespace cruscotto
