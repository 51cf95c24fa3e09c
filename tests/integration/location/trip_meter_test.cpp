#include "location/trip_meter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "location/trip_file.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/replay/replay_location.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/platform/files/power_loss_file_system.hpp"
#include "tests/support/noisy_drive.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The speedometer with trips A and B, on a world whose data folder a later one may take over.
struct Trips {
    HeadlessWorld w;
    Tachimetro* t;
    TripMeter *a, *b;
    explicit Trips(const std::string& dataDir = "", Storage* storage = nullptr) {
        if (!dataDir.empty()) w.platform.storage.setDirectory(dataDir);
        if (storage) w.engine->services().storageIn = storage;
        addController(w);
        t = &addSpeedometer(w);
        auto meter = [&](const char* name, bool journey) {
            SceneObject& row = w.add(name);
            row.pressSensitive = true;
            auto& m = row.addComponent<TripMeter>();
            m.journey = journey;
            m.distanceText = &w.add(std::string(name) + "Distance");
            m.distanceText->addTextMesh();
            return &m;
        };
        a = meter("TripA", false);
        b = meter("TripB", true);
        w.platform.location.currentStatus = LocationStatus::running;
    }
    // Each fix for a second of frames, with the receiver's error.
    void drive(const std::vector<DriveFix>& fixes, float error) {
        for (const DriveFix& f : fixes) {
            w.platform.location.reading = {float(f.lat), float(f.lon), 0, error, 0};
            w.frames(2, 0.5);
        }
    }
};

// A town drive with the receiver's error: off, a stop at a light, a crawl, parked. The odometer
// counts on steps and where the car comes to stand; the trips count exactly what it counts.
TEST(TripMeter, ANoisyDriveAgreesWithTheOdometer) {
    Trips d;
    const auto fixes =
        noisyDrive({{10, 0}, {90, 50}, {40, 0}, {60, 30}, {60, 5}, {60, 0}}, {.wanderMetres = 6});
    d.drive(fixes, 15);
    ASSERT_GT(d.t->overallDistance, 1000);
    EXPECT_NEAR(d.a->distanceMetres, d.t->overallDistance, 1);
    EXPECT_NEAR(d.b->distanceMetres, d.t->overallDistance, 1);
    EXPECT_NEAR(d.t->overallDistance, fixes.back().metres, 0.05 * fixes.back().metres);
    // Moving from 10 s to the stop at 107 s and from 140 s to 261 s, within a tenth (a stand
    // is known only some seconds into it); not the 100 s standing.
    EXPECT_NEAR(d.a->drivingSeconds, 218, 22);
    EXPECT_NEAR(d.a->averageSpeedKmh, d.a->distanceMetres / d.a->drivingSeconds * 3.6, 0.01);
    EXPECT_NEAR(d.a->maxSpeedKmh, 50, 10);
    EXPECT_EQ(d.a->distanceText->requireTextMesh().text.get(),
              "A " + numbers::fixed(d.a->distanceMetres / 1000, "0.0") + " Km");
}

// A drive replayed from a receiver's log, as location.source = "replay" plays it.
TEST(TripMeter, AReplayedDriveGivesTripsThatAgreeWithTheOdometer) {
    const auto fixes = noisyDrive({{10, 0}, {120, 60}, {30, 0}, {90, 40}, {20, 0}},
                                  {.wanderMetres = 8, .seed = 4});
    double now = 0;
    ReplayLocation replay(readNmea(nmeaLog(fixes, 1.2)), 1, false, true, [&] { return now; });
    Trips d;
    d.w.engine->services().locationIn = &replay;
    replay.start(0, 1);
    for (size_t i = 0; i < fixes.size() * 4; ++i) {
        now += 0.25;
        d.w.frames(1, 0.25);
    }
    ASSERT_GT(d.t->overallDistance, 2000);
    EXPECT_NEAR(d.a->distanceMetres, d.t->overallDistance, 1);
    EXPECT_NEAR(d.b->distanceMetres, d.t->overallDistance, 1);
    EXPECT_NEAR(d.a->maxSpeedKmh, 60, 12);
}

// Trip A after a reset and the odometer advance together.
TEST(TripMeter, ALongPressResetsTripAOnlyAndItThenCountsWithTheOdometer) {
    Trips d;
    const auto fixes = noisyDrive({{5, 0}, {120, 40}}, {.wanderMetres = 5, .seed = 3});
    d.drive({fixes.begin(), fixes.begin() + 60}, 10);
    ASSERT_GT(d.a->distanceMetres, 200);
    // Held for less than an app button's long press: nothing.
    d.w.engine->press(d.w.scene().require("TripA"));
    d.w.frames(54, 1.0 / 60);
    d.w.engine->release(true);
    d.w.frames(1, 1.0 / 60);
    EXPECT_GT(d.a->distanceMetres, 200);
    // Held for it: A goes to zero while still held, with the back click; B holds on.
    d.w.clearEvents();
    d.w.engine->press(d.w.scene().require("TripA"));
    d.w.frames(62, 1.0 / 60);
    EXPECT_EQ(d.a->distanceMetres, 0);
    EXPECT_EQ(d.a->drivingSeconds, 0);
    EXPECT_EQ(d.a->maxSpeedKmh, 0);
    EXPECT_NE(std::find(d.w.events().begin(), d.w.events().end(), "sound: back 0.7"),
              d.w.events().end());
    d.w.engine->release(true);
    d.w.frames(1, 1.0 / 60);
    EXPECT_GT(d.b->distanceMetres, 200);
    // B is not reset by a press.
    d.w.engine->press(d.w.scene().require("TripB"));
    d.w.frames(90, 1.0 / 60);
    d.w.engine->release(true);
    EXPECT_GT(d.b->distanceMetres, 200);

    const double from = d.t->overallDistance;
    d.drive({fixes.begin() + 60, fixes.end()}, 10);
    ASSERT_GT(d.t->overallDistance - from, 500);
    EXPECT_NEAR(d.a->distanceMetres, d.t->overallDistance - from, 1);
    EXPECT_NEAR(d.b->distanceMetres, d.t->overallDistance, 1);
}

// B is a journey: standing for the gap starts it anew at the next departure, a shorter stand
// does not; A goes on through both.
TEST(TripMeter, TripBStartsAnewWhenTheCarSetsOffAfterTheGap) {
    struct Case {
        double standHours;
        bool anew;
    };
    for (const Case c : {Case{3.9, false}, Case{4.0, true}}) {
        Trips d;
        const auto fixes = noisyDrive({{5, 0}, {60, 40}}, {.wanderMetres = 5});
        d.drive(fixes, 10);
        const double first = d.b->distanceMetres;
        ASSERT_GT(first, 300);
        // Parked: the last reading stays, the clock runs.
        for (int i = 0; i < int(c.standHours * 60); ++i) d.w.frames(1, 60);
        d.w.frames(1, 0.1);
        auto later =
            noisyDrive({{5, 0}, {60, 40}},
                       {.wanderMetres = 5, .lat = fixes.back().lat, .lon = fixes.back().lon});
        d.drive(later, 10);
        const double second = d.t->overallDistance - first;
        ASSERT_GT(second, 300);
        EXPECT_NEAR(d.b->distanceMetres, c.anew ? second : first + second, 1) << c.standHours;
        EXPECT_NEAR(d.a->distanceMetres, first + second, 1) << c.standHours;
    }
}

// Kept in trips.txt: a restart shows the same trips, and the wall clock's gap across the
// restart is a stand as well.
TEST(TripMeter, TheTripsSurviveARestartAndTheGapAcrossIt) {
    TempDir data;
    double a = 0, b = 0, seconds = 0;
    {
        Trips d(data.path);
        d.w.platform.clock.set(2024, 5, 1, 8, 0, 0, 0);
        d.drive(noisyDrive({{5, 0}, {60, 40}}, {.wanderMetres = 5}), 10);
        a = d.a->distanceMetres;
        b = d.b->distanceMetres;
        seconds = d.a->drivingSeconds;
        d.w.platform.storage.waitForThread();
    }
    const std::string path = location::TripFile::pathIn(data.path), kept = path + ".first";
    fs::copy_file(path, kept);
    for (const int hours : {1, 5}) {
        fs::copy_file(kept, path, fs::copy_options::overwrite_existing);
        Trips d(data.path);
        d.w.platform.clock.set(2024, 5, 1, 8 + hours, 1, 0, 0);
        d.w.frames(1);
        EXPECT_NEAR(d.a->distanceMetres, a, 0.01);
        EXPECT_NEAR(d.b->distanceMetres, b, 0.01);
        EXPECT_NEAR(d.a->drivingSeconds, seconds, 0.01);
        d.drive(noisyDrive({{5, 0}, {30, 30}}, {.wanderMetres = 5, .seed = 9}), 10);
        const double driven = d.a->distanceMetres - a;
        ASSERT_GT(driven, 100);
        EXPECT_NEAR(d.b->distanceMetres, hours >= 4 ? driven : b + driven, 1) << hours;
        d.w.platform.storage.waitForThread();
    }
}

TEST(TripMeter, ADamagedFileIsKeptAsideAndBothTripsStartFromZero) {
    TempDir data;
    std::ofstream(location::TripFile::pathIn(data.path)) << "cruscotto trips 1\nA 12.5 x 3\n";
    Trips d(data.path);
    d.w.frames(1);
    EXPECT_EQ(d.a->distanceMetres, 0);
    EXPECT_EQ(d.b->distanceMetres, 0);
    const auto lines = d.w.logLinesWith("trips:");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(d.w.logLines());
    EXPECT_NE(lines[0].find("is damaged; kept as"), std::string::npos) << lines[0];
    std::ifstream kept(location::TripFile::pathIn(data.path) + ".broken");
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ(first, "cruscotto trips 1");
    d.drive(noisyDrive({{5, 0}, {30, 30}}, {.wanderMetres = 5}), 10);
    d.w.platform.storage.waitForThread();
    Trips again(data.path);
    again.w.frames(1);
    EXPECT_NEAR(again.a->distanceMetres, d.a->distanceMetres, 0.01);
    EXPECT_TRUE(again.w.logLinesWith("trips:").empty());
}

// The power lost at any change a save of the trips makes, on a device that then keeps any part
// of what it had not been told to keep: the trips come back as the last save that reached the
// device left them, or as the one on its way, never damaged and so never from zero. Each save is
// let through the storage's thread before the next step, so that the cut falls on each of the
// device's calls in turn.
TEST(TripMeter, APowerLossAtAnyMomentRestoresTheOldOrTheNewTrips) {
    const std::string folder = "/device/data", path = location::TripFile::pathIn(folder);
    location::TripBook placed;
    placed.a = placed.b = {1000, 100, 50};
    std::string text;
    for (const auto& l : placed.toLines()) text += l + "\n";
    struct Run {
        double returned, attempted;  // trip A as last saved, and as on its way at the cut
    };
    auto run = [&](testing::PowerLossFileSystem& device) {
        device.place(path, text);
        FileStorage storage(folder, true, device);
        Trips d(folder, &storage);
        Run r{1000, 1000};
        d.w.frames(1);
        // Three steps north, a few metres each.
        for (int k = 1; k <= 3 && device.powered(); ++k) {
            d.w.platform.location.reading = {42.5f + float(k) * 0.00005f, 12.5f, 0, 0, 0};
            d.w.frames(4, 0.5);
            r.attempted = d.a->distanceMetres;
            storage.waitForThread();
            if (device.powered()) r.returned = r.attempted;
        }
        return r;
    };
    long changes = 0;
    {
        testing::PowerLossFileSystem device(folder);
        const Run all = run(device);
        ASSERT_GT(all.returned, 1010) << "the steps were counted";
        changes = device.changes();
    }
    std::mt19937 random(20270101);
    for (int trial = 0; trial < 300; ++trial) {
        testing::PowerLossFileSystem device(folder);
        device.cutPowerAfter(std::uniform_int_distribution<long>(0, changes)(random));
        const Run r = run(device);
        device.restart(random);
        FileStorage storage(folder, true, device);
        Trips after(folder, &storage);
        after.w.frames(1);
        const double a = after.a->distanceMetres;
        ASSERT_TRUE(std::fabs(a - r.returned) < 0.01 || std::fabs(a - r.attempted) < 0.01)
            << "trial " << trial << ": restored " << a << ", saved " << r.returned
            << ", on its way " << r.attempted << ::testing::PrintToString(after.w.logLines());
        ASSERT_NEAR(after.b->distanceMetres, a, 0.01) << "trial " << trial;
    }
}

// What a trips file holds, line by line, and what it must not.
TEST(TripBook, ReadsBackWhatItWritesAndRefusesAnythingElse) {
    location::TripBook book;
    book.a = {12345.678, 3600.5, 97.25f};
    book.b = {0.004, 0, 0};
    book.lastCountedUtc = 1714550400;
    const auto lines = book.toLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"cruscotto trips 1", "A 12345.68 3600.50 97.25",
                                               "B 0.00 0.00 0", "counted 1714550400"}));
    const auto back = location::TripBook::fromLines(lines);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->a.distanceMetres, 12345.68, 1e-9);
    EXPECT_EQ(back->lastCountedUtc, 1714550400);
    for (auto broken :
         std::vector<std::vector<std::string>>{{},
                                               {"cruscotto trips 2", lines[1], lines[2], lines[3]},
                                               {lines[0], "A 1 2", lines[2], lines[3]},
                                               {lines[0], "A -1 2 3", lines[2], lines[3]},
                                               {lines[0], "A 1 2 3 4", lines[2], lines[3]},
                                               {lines[0], lines[2], lines[1], lines[3]},
                                               {lines[0], lines[1], lines[2], "counted"},
                                               {lines[0], lines[1], lines[2], lines[3], ""}})
        EXPECT_FALSE(location::TripBook::fromLines(broken)) << ::testing::PrintToString(broken);
}

}  // namespace
}  // namespace cruscotto
