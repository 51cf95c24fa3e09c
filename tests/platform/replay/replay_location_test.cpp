/*
 * Plays a short recorded track through ReplayLocation against a clock the test sets by hand, so no
 * test waits for real time. The order is start, move the clock, poll, then read: the position
 * changes at a poll, and before the first one the reading is zeros. The tests cover speed,
 * looping, loss of the fix after the end, failed starts and the removal of impossible positions.
 */
#include "platform/replay/replay_location.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/headless/headless_log.hpp"

namespace cruscotto {
namespace {

// Each point is time, latitude, longitude, altitude. The times lie 0, 2 and 6 seconds after the
// first, and the latitudes 1, 2, 3 tell the points apart in the steps below.
Track threePoints() {
    Track t;
    t.points = {{100, 1, 10, 5}, {102, 2, 20, 6}, {106, 3, 30, 7}};
    return t;
}

struct Step {
    double at;  // seconds of the clock since start()
    float lat;
    bool fix = true;  // a current fix
};

struct Case {
    const char* name;
    double speed;
    bool loop;
    std::vector<Step> steps;
};

class ReplayLocationTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayLocationTest, ShowsThePointWhoseTimeHasCome) {
    const Case& c = GetParam();
    // Starts away from zero, so playback that used the clock's value instead of the time since
    // start would show the wrong point.
    double clock = 50;
    ReplayLocation r(threePoints(), c.speed, c.loop, true, [&] { return clock; });
    EXPECT_EQ(r.status(), LocationStatus::stopped);
    r.start(1, 1);
    EXPECT_EQ(r.status(), LocationStatus::initializing);
    EXPECT_FALSE(r.hasCurrentFix()) << "no point has played yet";
    for (auto& s : c.steps) {
        clock = 50 + s.at;
        r.poll();
        EXPECT_EQ(r.status(), LocationStatus::running);
        EXPECT_EQ(r.lastReading().latitude, s.lat) << "at " << s.at;
        EXPECT_EQ(r.hasCurrentFix(), s.fix) << "at " << s.at;
    }
}

// At speed 10 the points fall due at 0, 0.2 and 0.6 s, but the 3 s until the fix is lost are clock
// seconds: 0.6 + 3 = 3.6, between the last two steps. In the loop a lap is 7 s, so 100 = 14 * 7 +
// 2 shows the second point.
INSTANTIATE_TEST_SUITE_P(
    Playback, ReplayLocationTest,
    ::testing::Values(
        // Once the last point has played, the fix goes the way a receiver's does: after 3 s.
        Case{"realTime",
             1,
             false,
             {{0, 1},
              {1.9, 1},
              {2, 2},
              {5.9, 2},
              {6, 3},
              {8.9, 3},
              {9.1, 3, false},
              {60, 3, false}}},
        Case{"tenTimes", 10, false, {{0, 1}, {0.2, 2}, {0.6, 3}, {3.5, 3}, {3.7, 3, false}}},
        // A lap is the track's six seconds plus one on the last point; looping, it never ends.
        Case{"loops", 1, true, {{6.5, 3}, {7, 1}, {9, 2}, {14, 1}, {100, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayLocation, ReadingCarriesAltitudeAndTime) {
    double clock = 0;
    ReplayLocation r(threePoints(), 1, false, true, [&] { return clock; });
    r.start(1, 1);
    // Between the second point at 2 s and the third at 6 s. The second is shown as recorded, not
    // blended with the next, and its timestamp is the track's and not the clock's.
    clock = 2.5;
    r.poll();
    EXPECT_EQ(r.lastReading().longitude, 20);
    EXPECT_EQ(r.lastReading().altitude, 6);
    EXPECT_EQ(r.lastReading().timestamp, 102);
}

TEST(ReplayLocation, ZerosBeforeTheFirstPoll) {
    ReplayLocation r(threePoints(), 1, false, true, [] { return 0.0; });
    r.start(1, 1);
    EXPECT_EQ(r.lastReading().latitude, 0);
    EXPECT_EQ(r.lastReading().longitude, 0);
}

TEST(ReplayLocation, EmptyTrackOrDisabledLocationFails) {
    // Both failures must outlast a poll, which would otherwise move the status to running.
    ReplayLocation empty(Track{}, 1, true);
    empty.start(1, 1);
    empty.poll();
    EXPECT_EQ(empty.status(), LocationStatus::failed);
    ReplayLocation off(threePoints(), 1, true, false);
    EXPECT_FALSE(off.isEnabledByUser());
    off.start(1, 1);
    off.poll();
    EXPECT_EQ(off.status(), LocationStatus::failed);
    EXPECT_EQ(off.lastReading().latitude, 0);
}

// A track handed over from anywhere but the reader: what is out of range never plays.
TEST(ReplayLocation, PositionsOutOfRangeAreDroppedCountedAndLoggedOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Track t;
    // Latitude 95, a NaN, longitude 500 and an infinity are out. The last point lies exactly on
    // both limits and stays, which leaves two.
    t.points = {{0, 1, 10, 0},  {1, 95, 10, 0},  {2, nan, 10, 0},
                {3, 2, 500, 0}, {4, 2, -inf, 0}, {5, -90, -180, 0}};
    EventLog events;
    HeadlessLog log(events);
    double clock = 0;
    ReplayLocation r(
        std::move(t), 1, false, true, [&] { return clock; }, &log);
    // Checked before start, so the filtering belongs to the constructor.
    EXPECT_EQ(r.dropped(), 4);
    ASSERT_EQ(r.track().points.size(), 2u);
    EXPECT_EQ(events.lines(),
              std::vector<std::string>{"log: location (replay): dropped a position out of range "
                                       "(latitude 95, longitude 10); any more are only counted"});
    r.start(1, 1);
    // Runs past the last point at 5 s. A NaN would fail these comparisons too, since it is not
    // less than or equal to anything.
    for (clock = 0; clock < 7; clock += 0.5) {
        r.poll();
        EXPECT_LE(std::fabs(r.lastReading().latitude), 90) << clock;
        EXPECT_LE(std::fabs(r.lastReading().longitude), 180) << clock;
    }
    EXPECT_EQ(r.lastReading().latitude, -90);
}

}  // namespace
}  // namespace cruscotto
