#include "platform/files/track_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "tests/platform/files/power_loss_file_system.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

const std::string opening = "<doc>\n", closing = "</doc>\n";

std::string point(int i) { return " <p n=\"" + std::to_string(i) + "\"/>\n"; }

// The document after points 0 .. n-1.
std::string document(int n) {
    std::string out = opening;
    for (int i = 0; i < n; ++i) out += point(i);
    return out + closing;
}

struct Folder {
    TempDir dir;
    EventLog events;
    HeadlessLog log{events};
    TrackFolder tracks;
    explicit Folder(long long maxBytes = 1 << 20) : tracks(dir.path, maxBytes, log, true, false) {
        tracks.setReserve({0, 0, 0});
    }
};

TEST(TrackFolder, EachAdditionLandsBeforeTheClosing) {
    Folder f;
    f.tracks.begin("a.gpx", opening, closing);
    f.tracks.waitForWrites();
    EXPECT_EQ(testing::readText(f.dir.file("a.gpx")), document(0));
    for (int i = 0; i < 3; ++i) f.tracks.add(point(i));
    f.tracks.waitForWrites();
    EXPECT_EQ(testing::readText(f.dir.file("a.gpx")), document(3));
    EXPECT_EQ(f.tracks.files().size(), 1u) << "no spare left behind";
    EXPECT_FALSE(fs::exists(f.dir.file("a.gpx.writing")));
}

// Past the bound the oldest files go, never the one being written; files of other kinds stay.
TEST(TrackFolder, TheOldestFilesGoBeyondTheBound) {
    Folder f(3000);
    std::ofstream(f.dir.file("notes.txt")) << std::string(5000, 'x');
    const std::string big(900, 'p');
    for (const char* name : {"2024-01-01.gpx", "2024-01-02.gpx", "2024-01-03.gpx"}) {
        f.tracks.begin(name, opening, closing);
        f.tracks.add(big);
    }
    f.tracks.waitForWrites();
    EXPECT_EQ(f.tracks.files().size(), 3u);
    f.tracks.begin("2024-01-04.gpx", opening, closing);
    f.tracks.add(big);
    f.tracks.waitForWrites();
    auto names = f.tracks.files();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(fs::path(names[0].first).filename(), "2024-01-02.gpx");
    // One drive longer than the bound keeps growing: it is the only one left.
    for (int i = 0; i < 5; ++i) f.tracks.add(big);
    f.tracks.waitForWrites();
    names = f.tracks.files();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(fs::path(names[0].first).filename(), "2024-01-04.gpx");
    EXPECT_TRUE(fs::exists(f.dir.file("notes.txt")));
}

TEST(TrackFolder, MakesRoomForASaveByDroppingOldDrives) {
    Folder f;
    for (const char* name : {"2024-01-01.gpx", "2024-01-02.gpx"}) {
        f.tracks.begin(name, opening, closing);
        f.tracks.add(std::string(1000, 'p'));
    }
    f.tracks.waitForWrites();
    // Asking for more than the disk has: every drive but the current one goes, and it says no.
    EXPECT_FALSE(f.tracks.makeRoom(1LL << 60));
    auto names = f.tracks.files();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(fs::path(names[0].first).filename(), "2024-01-02.gpx");
    EXPECT_TRUE(f.tracks.makeRoom(1));
}

TEST(TrackFolder, AFolderThatCannotBeWrittenIsNotedOnce) {
    Folder f;
    f.tracks.setFolder(f.dir.file("plain-file") + "/drives");
    std::ofstream(f.dir.file("plain-file")) << "in the way";
    f.tracks.begin("a.gpx", opening, closing);
    for (int i = 0; i < 5; ++i) f.tracks.add(point(i));
    f.tracks.waitForWrites();
    f.tracks.poll();
    const auto lines = f.events.logLines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("drive log: "), std::string::npos) << lines[0];
}

// The power lost at any change an addition makes, on a device that then keeps any part of what
// it had not been told to keep: the file is the document as an addition that returned left it,
// or as the one on its way, never a torn one.
TEST(TrackFolder, APowerLossLeavesTheLastWholeDocument) {
    const std::string folder = "/device/data", path = folder + "/drive.gpx";
    struct Run {
        int returned, attempted;  // points in the last addition written, and the one under way
    };
    auto run = [&](testing::PowerLossFileSystem& device) {
        EventLog events;
        HeadlessLog log(events);
        TrackFolder tracks(folder, 1 << 20, log, true, true, device);
        tracks.setReserve({0, 0, 0});
        Run r{-1, 0};
        tracks.begin("drive.gpx", opening, closing);
        tracks.waitForWrites();
        if (device.powered()) r.returned = 0;
        for (int i = 0; i < 4 && device.powered(); ++i) {
            r.attempted = i + 1;
            tracks.add(point(i));
            tracks.waitForWrites();
            if (device.powered()) r.returned = i + 1;
        }
        return r;
    };
    long changes = 0;
    {
        testing::PowerLossFileSystem device(folder);
        EXPECT_EQ(run(device).returned, 4);
        changes = device.changes();
    }
    std::mt19937 random(25);
    for (int trial = 0; trial < 400; ++trial) {
        testing::PowerLossFileSystem device(folder);
        device.cutPowerAfter(std::uniform_int_distribution<long>(0, changes)(random));
        const Run r = run(device);
        device.restart(random);
        const auto bytes = device.bytesAt(path);
        if (r.returned < 0 && !bytes) continue;  // the cut came before the file was first there
        ASSERT_TRUE(bytes) << "trial " << trial << ": the file is gone";
        ASSERT_TRUE(*bytes == document(std::max(r.returned, 0)) || *bytes == document(r.attempted))
            << "trial " << trial << ": " << *bytes;
    }
}

}  // namespace
}  // namespace cruscotto
