#include "location/drive_log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "location/gpx_track.hpp"
#include "platform/replay/replay_location.hpp"
#include "platform/replay/track_reader.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/noisy_drive.hpp"
#include "tests/support/png_writer.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The drive log beside the speedometer, asked for in the config.
struct Logged {
    HeadlessWorld w;
    DriveLog* log;
    explicit Logged(bool enabled = true) {
        w.platform.config.driveLog.enabled = enabled;
        addController(w);
        addSpeedometer(w);
        log = &w.add("DriveLogger").addComponent<DriveLog>();
        w.platform.location.currentStatus = LocationStatus::running;
        w.platform.clock.set(2024, 5, 1, 8, 0, 0, 7200);
    }
    std::string folder() const { return w.dataDir + "/drives"; }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(folder(), ec)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    void at(double lat, double lon, float error = 5) {
        w.platform.location.reading = {float(lat), float(lon), 0, error, 0};
    }
};

// A GPX track as a receiver's log gives it: a fix a second, dated, with its elevation.
std::string gpxOf(const std::vector<DriveFix>& fixes) {
    std::string out = location::gpxOpening(1714550400);
    for (size_t i = 0; i < fixes.size(); ++i) {
        location::GpxPoint p;
        p.utcSeconds = 1714550400 + fixes[i].t;
        p.latitude = fixes[i].lat;
        p.longitude = fixes[i].lon;
        p.elevation = 120 + double(i % 7);
        out += location::gpxPoint(p);
    }
    return out + location::gpxClosing();
}

// A drive replayed from a GPX file is logged; the log plays back through the replay source to
// the same points, times and elevations, and reads in GDAL's GPX driver.
TEST(DriveLog, AReplayedDriveIsLoggedAndPlaysBackToTheSamePoints) {
    const auto fixes = noisyDrive({{5, 0}, {100, 50}, {20, 0}}, {.wanderMetres = 6, .seed = 2});
    const Track source = readGpx(gpxOf(fixes));
    ASSERT_EQ(source.points.size(), fixes.size());
    Logged d;
    double now = 0;
    ReplayLocation replay(source, 1, false, true, [&] { return now; });
    d.w.engine->services().locationIn = &replay;
    replay.start(0, 1);
    for (size_t i = 0; i < fixes.size() * 4 + 60; ++i) {
        now += 0.25;
        d.w.frames(1, 0.25);
    }
    ASSERT_EQ(d.files(), (std::vector<std::string>{"2024-05-01_08-00-00.gpx"}));
    const std::string path = d.folder() + "/" + d.files()[0];
    const Track back = readTrackFile(path);
    EXPECT_EQ(back.skipped, 0) << back.firstProblem;
    ASSERT_EQ(back.points.size(), source.points.size());
    for (size_t i = 0; i < back.points.size(); ++i) {
        ASSERT_EQ(back.points[i].time, source.points[i].time) << i;
        // The location service hands on single-precision degrees, written to a centimetre.
        ASSERT_NEAR(back.points[i].latitude, double(float(source.points[i].latitude)), 1e-7) << i;
        ASSERT_NEAR(back.points[i].longitude, double(float(source.points[i].longitude)), 1e-7) << i;
        ASSERT_NEAR(back.points[i].altitude, source.points[i].altitude, 0.05) << i;
    }
    // Speeds and courses of the cruise, from point to point.
    const std::string text = readText(path);
    EXPECT_NE(text.find("<gpxtpx:speed>13."), std::string::npos);
    EXPECT_NE(text.find("<gpxtpx:course>30."), std::string::npos);

    if (!haveProgram("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) missing";
    const std::string out = path + ".ogrinfo";
    ChildProcess info("ogrinfo", {"-ro", "-so", path, "track_points"}, {}, out, out);
    ASSERT_EQ(info.wait(30), 0) << readText(out);
    EXPECT_NE(readText(out).find("using driver `GPX' successful"), std::string::npos)
        << readText(out);
    EXPECT_NE(readText(out).find("Feature Count: " + std::to_string(fixes.size())),
              std::string::npos)
        << readText(out);
    EXPECT_EQ(readText(out).find("ERROR"), std::string::npos) << readText(out);
}

// Segments end with a lost fix and with five minutes without a point; a stand as long as a
// journey's gap begins a new drive, and so does each run.
TEST(DriveLog, SegmentsAndDrivesEndWhereTheRoadDoes) {
    Logged d;
    double lat = 41.9;
    auto drive = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            lat += 0.0001;
            d.at(lat, 12.5);
            d.w.frames(2, 0.5);
        }
    };
    drive(20);
    d.w.platform.location.fixCurrent = false;
    d.w.frames(10, 0.5);
    d.w.platform.location.fixCurrent = true;
    drive(20);
    // Five minutes standing (no new fix), then on.
    d.w.frames(301, 1);
    drive(20);
    // Four hours parked, then on: a new drive.
    for (int i = 0; i < 4 * 60; ++i) d.w.frames(1, 60);
    drive(20);
    d.w.frames(20, 0.5);
    ASSERT_EQ(d.files().size(), 2u) << ::testing::PrintToString(d.files());
    EXPECT_EQ(d.files()[0], "2024-05-01_08-00-00.gpx");
    EXPECT_EQ(d.files()[1].rfind("2024-05-01_12-06-", 0), 0u) << d.files()[1];
    const Track first = readTrackFile(d.folder() + "/" + d.files()[0]);
    EXPECT_EQ(first.points.size(), 60u);
    const std::string text = readText(d.folder() + "/" + d.files()[0]);
    int segments = 0;
    for (size_t at = 0; (at = text.find("<trkseg>", at)) != std::string::npos; ++at) ++segments;
    EXPECT_EQ(segments, 3);
    EXPECT_EQ(readTrackFile(d.folder() + "/" + d.files()[1]).points.size(), 20u);
    EXPECT_EQ(d.log->points, 80);
}

// What is logged is on the device within seconds, and the file is whole after every write.
TEST(DriveLog, PointsReachTheFileWithinSecondsAndTheFileIsAlwaysWhole) {
    Logged d;
    double lat = 41.9;
    size_t seen = 0;
    for (int i = 0; i < 60; ++i) {
        lat += 0.0001;
        d.at(lat, 12.5);
        d.w.frames(2, 0.5);
        const std::string path = d.folder() + "/2024-05-01_08-00-00.gpx";
        const Track t = readTrackFile(path);
        ASSERT_EQ(t.skipped, 0) << i << ": " << t.firstProblem;
        ASSERT_GE(t.points.size() + DriveLog::flushSeconds + 1, size_t(i + 1)) << i;
        seen = t.points.size();
    }
    EXPECT_GE(seen, 60 - DriveLog::flushSeconds - 1);
}

TEST(DriveLog, NothingIsLoggedUnlessAskedFor) {
    Logged d(false);
    for (int i = 0; i < 30; ++i) {
        d.at(41.9 + i * 0.0001, 12.5);
        d.w.frames(2, 0.5);
    }
    EXPECT_FALSE(fs::exists(d.folder()));
    EXPECT_EQ(d.log->points, 0);
}

}  // namespace
}  // namespace cruscotto
