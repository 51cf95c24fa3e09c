// The location start-up task of the speedometer and the map tile: how its wait ends.
#include <gtest/gtest.h>

#include "tests/location/instrument_scenes.hpp"

namespace cruscotto {
namespace {

using namespace testing;
using S = LocationStatus;

// The status takes this value before the first frame that begins at or after this time, so a
// change between two of the one-second checks is seen at the later one.
struct Change {
    double at;  // seconds after start-up
    S status;
};

// One start-up from its initial service state to the log lines it must leave. The changes must be
// in rising order of time, because the frame loop stops at the first one not yet due.
struct Case {
    const char* name;
    bool mapTile;
    bool enabled;
    S initial;
    std::vector<Change> changes;
    std::vector<std::string> lines;  // the start-up's own log lines, in order
    // Zero only for the disabled speedometer, which gives up without asking; the map asks even
    // when the service is disabled.
    int startRequests;
};

// Matches the reading set in the test body. 45.25 and 9.125 are exact in binary, so they print
// without rounding digits.
const std::string located = "Location: 45.25 9.125 120 5 1700000000";
const std::vector<std::string> mapStarted = {located, "VVV::: GPS STARTED", "VVV::: lat = 45.25",
                                             "VVV::: lon = 9.125"};

// Builds the map's log: the opening line, n wait lines, then the ending. With n = 3 and mapStarted
// that is 1 + 3 + 4 = 8 lines.
std::vector<std::string> waits(int n, std::vector<std::string> then) {
    std::vector<std::string> v(size_t(n), "VVV:::  Wait until service initializes");
    v.insert(v.begin(), "VVV::: STARTING GPS");
    v.insert(v.end(), then.begin(), then.end());
    return v;
}

// The waits are a second apart and twenty at most. A service running from 2.5 s is found at the
// check at 3 s, after three waits. One running from 18.5 s is found at 19 s and still counts, but
// one running from 19.5 s is seen only when the twentieth wait ends, and that is already a
// time-out.
std::vector<Case> cases() {
    return {
        {"speedometerAlreadyRunning", false, true, S::running, {}, {located}, 1},
        {"speedometerStoppedCountsAsStarted", false, true, S::stopped, {}, {located}, 1},
        {"speedometerFailed",
         false,
         true,
         S::failed,
         {},
         {"Unable to determine device location"},
         1},
        {"speedometerDisabled", false, false, S::running, {}, {}, 0},
        {"speedometerRunsAfterThreeWaits",
         false,
         true,
         S::initializing,
         {{2.5, S::running}},
         {located},
         1},
        {"speedometerFailsWhileWaiting",
         false,
         true,
         S::initializing,
         {{4.5, S::failed}},
         {"Unable to determine device location"},
         1},
        {"speedometerNeverReady", false, true, S::initializing, {}, {"Timed out"}, 1},
        {"speedometerRunningDuringTheTwentiethWait",
         false,
         true,
         S::initializing,
         {{19.5, S::running}},
         {"Timed out"},
         1},
        {"speedometerRunningDuringTheNineteenthWait",
         false,
         true,
         S::initializing,
         {{18.5, S::running}},
         {located},
         1},
        {"mapAlreadyRunning", true, true, S::running, {}, waits(0, mapStarted), 1},
        {"mapStopped", true, true, S::stopped, {}, waits(0, mapStarted), 1},
        {"mapFailed",
         true,
         true,
         S::failed,
         {},
         waits(0, {"Unable to determine device location",
                   "VVV::: Unable to determine device location"}),
         1},
        {"mapDisabledStillStarts", true, false, S::running, {}, waits(0, mapStarted), 1},
        {"mapRunsAfterThreeWaits",
         true,
         true,
         S::initializing,
         {{2.5, S::running}},
         waits(3, mapStarted),
         1},
        {"mapNeverReady",
         true,
         true,
         S::initializing,
         {},
         waits(20, {"Timed out", "VVV::: Timed out = "}),
         1},
        {"mapRunningDuringTheTwentiethWait",
         true,
         true,
         S::initializing,
         {{19.5, S::running}},
         waits(20, {"Timed out", "VVV::: Timed out = "}),
         1},
    };
}

// Tells whether a line starts with one of the start-up's texts; rfind with position 0 can match
// only at the beginning. A new start-up message must be added here, or the comparison will not see
// it.
bool startupLine(const std::string& l) {
    for (const char* p :
         {"Location: ", "Timed out", "Unable to determine", "VVV::: STARTING GPS", "VVV:::  Wait",
          "VVV::: Timed out", "VVV::: GPS STARTED", "VVV::: lat", "VVV::: lon", "VVV::: Unable"})
        if (l.rfind(p, 0) == 0) return true;
    return false;
}

class LocationStartupTest : public ::testing::TestWithParam<Case> {};

// Status, enabled flag and reading are set before startUp, because an outcome known at once is
// decided inside that call. The speedometer's reference point is therefore checked before a single
// frame has run.
TEST_P(LocationStartupTest, EndsAsTheServiceDecides) {
    const Case& c = GetParam();
    HeadlessWorld w;
    Tachimetro* t = c.mapTile ? nullptr : &addSpeedometer(w);
    if (c.mapTile) addMap(w);
    auto& loc = w.platform.location;
    loc.enabled = c.enabled;
    loc.currentStatus = c.initial;
    loc.reading = {45.25f, 9.125f, 120, 5, 1700000000};
    w.engine->startUp();
    if (t) {
        // A service that counts as started at once gives the speedometer its reference point.
        const bool atOnce = c.enabled && (c.initial == S::running || c.initial == S::stopped);
        EXPECT_EQ(t->latA, atOnce ? 45.25f : 0.0f);
        EXPECT_EQ(t->lonA, atOnce ? 9.125f : 0.0f);
    }
    // Index of the next change to apply. Changes are applied before the frame is stepped, so that
    // frame already sees the new status.
    size_t next = 0;
    for (int frame = 0; frame < 100; ++frame) {  // 25 s of quarter-second frames, exact in binary
        const double now = w.engine->preciseTime();
        while (next < c.changes.size() && c.changes[next].at <= now)
            loc.currentStatus = c.changes[next++].status;
        w.frames(1, 0.25);
    }
    // Other parts of the program log too, so only the start-up's lines are kept, in their order,
    // and compared as a whole: an extra or missing wait fails the test.
    std::vector<std::string> lines;
    for (auto& l : w.logLines())
        if (startupLine(l)) lines.push_back(l);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(int(loc.startRequests.size()), c.startRequests);
    if (c.startRequests) {
        EXPECT_EQ(loc.startRequests[0].accuracy, 1);
        EXPECT_EQ(loc.startRequests[0].distance, 1);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, LocationStartupTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
