// A location fixed by the config: running at its position once started, or failed.
#include "platform/fixed/fixed_location.hpp"

#include <gtest/gtest.h>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"

namespace cruscotto {
namespace {

// Latitude 42.5 is valid but longitude 200 lies past 180, so the start fails as a whole: the
// reading stays at zero, one drop is counted and one line reaches the event log.
TEST(FixedLocation, PositionOutOfRangeFailsTheStart) {
    EventLog events;
    HeadlessLog log(events);
    FixedLocation f(42.5, 200, true, &log);
    f.start(1, 1);
    EXPECT_EQ(f.status(), LocationStatus::failed);
    EXPECT_EQ(f.lastReading().longitude, 0);
    EXPECT_FALSE(f.hasCurrentFix());
    EXPECT_EQ(f.dropped(), 1);
    EXPECT_EQ(events.lines().size(), 1u);
}

TEST(FixedLocation, RunsAtItsPositionOnceStarted) {
    FixedLocation f(42.5, 12.5);
    EXPECT_EQ(f.status(), LocationStatus::stopped);
    EXPECT_EQ(f.lastReading().latitude, 0);
    EXPECT_FALSE(f.hasCurrentFix()) << "zeros before the start are no fix";
    f.start(10, 10);
    EXPECT_EQ(f.status(), LocationStatus::running);
    EXPECT_TRUE(f.hasCurrentFix());
    // 42.5 and 12.5 are exact in binary, so comparing them with floats needs no tolerance.
    EXPECT_EQ(f.lastReading().latitude, 42.5f);
    EXPECT_EQ(f.lastReading().longitude, 12.5f);
    // The same valid position with false as third argument: the start fails and the reading stays
    // zero.
    FixedLocation off(42.5, 12.5, false);
    off.start(1, 1);
    EXPECT_EQ(off.status(), LocationStatus::failed);
    EXPECT_EQ(off.lastReading().latitude, 0);
    EXPECT_FALSE(off.hasCurrentFix());
}

}  // namespace
}  // namespace cruscotto
