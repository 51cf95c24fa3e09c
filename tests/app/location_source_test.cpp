/*
 * Turns the location section of a config file into a location service and checks both outcomes.
 * The settings pass through the real ConfigLoader first, so a relative replay_file is resolved
 * against the folder of the config file before makeLocationService sees it. An unusable replay
 * file must throw LocationSourceError with an exact message, while a readable one gives a service
 * and a note on the points it holds.
 */
#include "app/location_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/config.hpp"
#include "platform/headless/headless_log.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::TempDir;

// The location settings of a real config file.
LocationConfig configured(const TempDir& dir, const std::string& location) {
    const std::string path = dir.file("config.toml");
    std::ofstream(path) << "[location]\n" << location;
    // The lookup answers every variable with nullptr, so the machine's environment cannot change
    // the result.
    auto r = ConfigLoader([](const char*) -> const char* { return nullptr; }).load(path);
    if (!r.ok()) throw std::runtime_error(r.error);
    return r.config.app.location;
}

struct Unusable {
    const char* name;
    std::string location;  // config lines
    std::string message;   // what the error says, after the folder of the config file
};

class UnusableReplayTest : public ::testing::TestWithParam<Unusable> {};

// The program stops at start with a message naming the key, instead of a dashboard without
// location and a line in its log.
TEST_P(UnusableReplayTest, IsAnErrorAtStart) {
    TempDir dir("cruscotto-location-source");
    // A folder that carries the name of a track: the path exists, so a plain check for existence
    // would accept it.
    std::filesystem::create_directories(dir.file("folder.gpx"));
    EventLog events;
    HeadlessLog log(events);
    std::string note;
    try {
        makeLocationService(configured(dir, GetParam().location), log, note);
        // Reached when nothing was thrown; without it an accepted file would pass unnoticed.
        ADD_FAILURE() << "accepted: " << note;
    } catch (const LocationSourceError& e) {
        std::string want = GetParam().message;
        // The scratch folder's path is known only at run time, so the cases write DIR for it. The
        // case with no file named has no DIR and is compared as it stands.
        if (auto at = want.find("DIR"); at != std::string::npos) want.replace(at, 3, dir.path);
        EXPECT_EQ(e.what(), want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableReplayTest,
    ::testing::Values(
        Unusable{"missing", "source = \"replay\"\nreplay_file = \"missing.gpx\"\n",
                 "location.replay_file: cannot read DIR/missing.gpx: No such file or directory"},
        Unusable{"folder", "source = \"replay\"\nreplay_file = \"folder.gpx\"\n",
                 "location.replay_file: cannot read DIR/folder.gpx: not a regular file"},
        Unusable{"none", "source = \"replay\"\n",
                 "location.replay_file: no file named, and location.source is \"replay\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocationSource, AReadableReplayFilePlays) {
    TempDir dir("cruscotto-location-source");
    std::ofstream(dir.file("drive.gpx"))
        << "<gpx><trkpt lat=\"42.5\" lon=\"12.5\"/><trkpt lat=\"42.6\" lon=\"12.6\"/>"
           "<trkpt lat=\"x\" lon=\"1\"/></gpx>";
    EventLog events;
    HeadlessLog log(events);
    std::string note;
    auto service = makeLocationService(
        configured(dir, "source = \"replay\"\nreplay_file = \"drive.gpx\"\n"), log, note);
    // Of the three points the last has lat "x", which leaves 2 points and 1 skipped.
    EXPECT_EQ(note, "location replayed from " + dir.file("drive.gpx") +
                        ": 2 points, 1 skipped (first: point without a valid lat/lon)");
    service->start(1, 1);
    service->poll();
    EXPECT_EQ(service->status(), LocationStatus::running);
    // The first point of the track, and 42.5 is exact in a float, so plain equality holds.
    EXPECT_EQ(service->lastReading().latitude, 42.5f);
}

}  // namespace
}  // namespace cruscotto
