// The settings file through the dashboard controller: SaveData, LoadData and the write-back,
// against a real file in a temporary data directory.
#include "core/settings_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/animate_forward.hpp"
#include "location/tachimetro.hpp"
#include "platform/files/file_storage.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/platform/files/power_loss_file_system.hpp"
#include "widgets/auto_rotate.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr SettingsLayout line = SettingsRecord::line;

std::string settingsIn(const TempDir& data) { return SettingsFile::pathIn(data.path); }

std::vector<std::string> linesOf(const std::string& path) { return splitLines(readText(path)); }

std::string textOf(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& l : lines) text += l + "\n";
    return text;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    writeText(path, textOf(lines));
}

std::vector<std::string> fullFile(const std::string& angle = "90", const std::string& skin = "1") {
    SettingsRecord r;
    r.widgetGearIndex = 3;
    r.LogoGearAngle = 45;
    r.kilometers = 1500;
    auto lines = r.toLines();
    lines[line.nextAngle] = angle;
    lines[line.skinID] = skin;
    return lines;
}

// A dashboard with four app buttons and three installed apps, on Android.
struct Dashboard {
    explicit Dashboard(const std::string& dataDir = "", bool android = true) {
        if (!dataDir.empty()) w.platform.storage.setDirectory(dataDir);
        if (android) onAndroid(w);
        addApps(w, icons, 3);
        c = &addController(w);
        for (int k = 0; k < 4; ++k) buttons.push_back(&addAppButton(w, k));
    }
    std::string path() { return SettingsFile::pathIn(w.platform.storage.dataDirectory()); }

    HeadlessWorld w;
    TempDir icons;
    CameraAnimator* c;
    std::vector<AppLauncher*> buttons;
};

TEST(SettingsFile, AFileWrittenBySaveDataRestoresTheSameValues) {
    Dashboard a;
    a.w.frames(1);
    ASSERT_TRUE(a.c->solouna);
    a.c->skinID = 2;
    a.c->widgetGearIndex = 3;
    a.c->LogoGearAngle = 45.5f;
    a.c->kilometers = 1234.5f;
    a.buttons[0]->AppPackageName = "app.1";
    a.buttons[2]->AppPackageName = "app.2";
    a.buttons[3]->AppPackageName = "";
    a.c->Animate(1);  // nextAngle 315, and the save

    auto lines = linesOf(a.path());
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[line.nextAngle], "315");
    EXPECT_EQ(lines[line.skinID], "2");
    EXPECT_EQ(lines[line.package(0)], "app.1");
    EXPECT_EQ(lines[line.package(1)].rfind("market://details?id=", 0), 0u)
        << lines[line.package(1)];
    EXPECT_EQ(lines[line.package(2)], "app.2");
    EXPECT_EQ(lines[line.package(3)], "");
    for (size_t k = 4; k < SettingsRecord::packageCount; ++k)
        EXPECT_EQ(lines[line.package(k)], "") << "button " << k;
    EXPECT_EQ(lines[line.widgetGearIndex], "3");
    EXPECT_EQ(lines[line.LogoGearAngle], "45.5");
    EXPECT_EQ(lines[line.kilometers], "1234.5");
    for (size_t i = line.kilometers + 1; i < SettingsRecord::lineCount; ++i)
        EXPECT_EQ(lines[i], "") << "line " << i + 1;

    Dashboard b(a.w.dataDir);
    b.w.frames(1);
    ASSERT_TRUE(b.c->solouna);
    EXPECT_EQ(b.c->nextAngle, 315.0f);
    EXPECT_EQ(b.c->skinID, 2);
    EXPECT_EQ(b.c->widgetGearIndex, 3);
    EXPECT_EQ(b.c->LogoGearAngle, 45.5f);
    EXPECT_EQ(b.c->kilometers, 1234.5f);
    EXPECT_EQ(b.buttons[0]->AppPackageName, "app.1");
    EXPECT_EQ(b.buttons[0]->AppName, "App 1");
    EXPECT_EQ(b.buttons[0]->index, 1);
    EXPECT_EQ(b.w.scene().require("Cylinder_0").renderer()->material.mainTexture,
              (*b.c->installedApps)[1].icon);
    EXPECT_EQ(b.buttons[2]->AppPackageName, "app.2");
    EXPECT_EQ(b.buttons[2]->index, 2);
    // An empty line leaves its button a promotion button, which the write-back stores.
    auto rewritten = linesOf(b.path());
    EXPECT_EQ(rewritten[line.package(3)].rfind("market://details?id=", 0), 0u)
        << rewritten[line.package(3)];
    rewritten[line.package(3)] = "";
    EXPECT_EQ(rewritten, lines);
}

TEST(SettingsFile, TheRestorePushesTheWidgetAndTheLogoAngleIntoTheGears) {
    TempDir data;
    auto file = fullFile();
    file[line.widgetGearIndex] = "11";  // widget 11 of 8 is widget 3
    file[line.LogoGearAngle] = "90";
    writeLines(settingsIn(data), file);
    Dashboard d(data.path);
    d.w.add("GEAR_LOGO_WIDGETS");
    auto& logo = d.w.attach<AutoRotate>(d.w.add("GEAR_CONTROLLER"));
    auto& widgets = d.w.attach<WidgetGearEngine>(d.w.add("WidgetsGear"));
    d.w.frames(1);
    ASSERT_TRUE(d.c->solouna);
    EXPECT_EQ(logo.oldStepLogoAzimuth, 90.0f);
    EXPECT_EQ(widgets.actualWidgetIndex, 3);
    EXPECT_EQ(widgets.WidgetAzimuth, 135.0f);
    EXPECT_EQ(d.c->widgetGearIndex, 11) << "the record keeps the stored index";
}

TEST(SettingsFile, TheSpeedometerShowsTheRestoredTotalAndWritesTheFileBack) {
    TempDir data;
    auto file = fullFile();
    file[line.kilometers] = "12345678";
    file[80] = "leftover";
    writeLines(settingsIn(data), file);
    Dashboard d(data.path);
    d.w.add("KILOMETRI").addTextMesh();
    auto& speedometer = d.w.attach<Tachimetro>(d.w.add("TACHIMETRO"));
    d.w.frames(1);
    ASSERT_TRUE(d.c->solouna) << ::testing::PrintToString(d.w.logLines());
    EXPECT_EQ(speedometer.overallDistance, 12345678.0f);
    EXPECT_EQ(d.w.scene().require("KILOMETRI").textMesh()->text, "12345.68 Km");
    auto lines = linesOf(d.path());
    EXPECT_EQ(lines[line.kilometers], "1.234568E+07");
    EXPECT_EQ(lines[80], "");
}

TEST(SettingsFile, AFirstRunWritesNothingUntilTheFirstTrigger) {
    Dashboard d;
    d.w.frames(5);
    EXPECT_TRUE(d.c->solouna);
    EXPECT_EQ(d.c->nextAngle, 0.0f);
    EXPECT_EQ(d.c->skinID, 0);
    EXPECT_FALSE(fs::exists(d.path()));
    d.c->Animate(-1);
    EXPECT_EQ(linesOf(d.path()).size(), 100u);
}

struct RestoreCase {
    const char* name;
    bool android;
    // Expected package on buttons 0..3 after the restore; "promo" for a store link.
    std::vector<std::string> bound;
};

class RestoreBindings : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreBindings, BindOnlyExactCatalogueMatchesAndTheWriteBackStoresWhatStands) {
    const RestoreCase& p = GetParam();
    TempDir data;
    auto file = fullFile();
    file[line.package(0)] = " app.1";    // a blank makes it match nothing
    file[line.package(1)] = "gone.app";  // no longer installed
    file[line.package(2)] = "app.2";     // the same package on two lines
    file[line.package(3)] = "app.2";
    file[line.kilometers + 1] = "leftover";  // lines past 69 are ignored and rewritten empty
    writeLines(settingsIn(data), file);

    Dashboard d(data.path, p.android);
    d.w.frames(1);
    ASSERT_TRUE(d.c->solouna);
    auto lines = linesOf(d.path());
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[line.kilometers + 1], "");
    for (int k = 0; k < 4; ++k) {
        const std::string& pkg = d.buttons[size_t(k)]->AppPackageName;
        if (p.bound[size_t(k)] == "promo")
            EXPECT_EQ(pkg.rfind("market://details?id=", 0), 0u) << "button " << k << ": " << pkg;
        else
            EXPECT_EQ(pkg, p.bound[size_t(k)]) << "button " << k;
        EXPECT_EQ(lines[line.package(size_t(k))], pkg) << "the write-back stores button " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, RestoreBindings,
    ::testing::Values(RestoreCase{"Android", true, {"promo", "promo", "app.2", "app.2"}},
                      RestoreCase{"NotAndroid", false, {"promo", "promo", "promo", "promo"}}),
    [](const auto& info) { return std::string(info.param.name); });

class ShortFile : public ::testing::TestWithParam<int> {};

TEST_P(ShortFile, RestoresAngleSkinAndBindingsAndResetsTheRest) {
    const int count = GetParam();
    TempDir data;
    auto file = fullFile("90", "1");
    file[line.package(0)] = "app.0";
    file.resize(size_t(count));
    writeLines(settingsIn(data), file);

    Dashboard d(data.path);
    d.c->widgetGearIndex = 0;
    d.w.frames(1);
    ASSERT_TRUE(d.c->solouna);
    EXPECT_EQ(d.c->nextAngle, 90.0f);
    EXPECT_EQ(d.c->skinID, 1);
    EXPECT_EQ(d.buttons[0]->AppPackageName == "app.0", count >= 3);
    EXPECT_EQ(d.c->widgetGearIndex, 0);
    EXPECT_EQ(d.c->LogoGearAngle, 0.0f);
    EXPECT_EQ(d.c->kilometers, 0.0f);
    auto lines = linesOf(d.path());
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[line.widgetGearIndex], "0");
    EXPECT_EQ(lines[line.LogoGearAngle], "0");
    EXPECT_EQ(lines[line.kilometers], "0");
}

INSTANTIATE_TEST_SUITE_P(Lines, ShortFile, ::testing::Values(2, 3, 40, 66, 67, 68));

struct NumberCase {
    size_t at;
    const char* written;
    float restored;
    const char* rewritten;
};

class NumberLines : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberLines, ReadAndRewriteInTheCultureNeutralFormat) {
    const NumberCase& p = GetParam();
    TempDir data;
    auto file = fullFile();
    file[p.at] = p.written;
    writeLines(settingsIn(data), file);
    Dashboard d(data.path);
    d.w.frames(1);
    ASSERT_TRUE(d.c->solouna) << ::testing::PrintToString(d.w.logLines());
    float got = p.at == line.nextAngle       ? d.c->nextAngle
                : p.at == line.LogoGearAngle ? d.c->LogoGearAngle
                                             : d.c->kilometers;
    EXPECT_EQ(got, p.restored);
    EXPECT_EQ(linesOf(d.path())[p.at], p.rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NumberLines,
    ::testing::Values(NumberCase{line.kilometers, "12345678", 12345678.0f, "1.234568E+07"},
                      NumberCase{line.kilometers, "1.234568E+07", 12345680.0f, "1.234568E+07"},
                      NumberCase{line.kilometers, "12,5", 125.0f, "125"},
                      NumberCase{line.LogoGearAngle, " -22.5 ", -22.5f, "-22.5"},
                      NumberCase{line.nextAngle, " 405", 405.0f, "405"}));

struct MalformedCase {
    const char* name;
    size_t lines;
    size_t badLine;  // past the file's end when the file is only short
    const char* text;
};

class MalformedFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFile, IsRetriedEveryFrameAndKeptAsBrokenBeforeTheFirstSave) {
    const MalformedCase& p = GetParam();
    TempDir data;
    auto file = fullFile();
    file[line.package(0)] = "app.1";
    if (p.badLine < file.size()) file[p.badLine] = p.text;
    file.resize(p.lines);
    writeLines(settingsIn(data), file);
    writeText(settingsIn(data) + ".broken", "an older copy");
    const std::string original = readText(settingsIn(data));

    Dashboard d(data.path);
    d.w.frames(3);
    EXPECT_FALSE(d.c->solouna);
    EXPECT_EQ(d.w.logLinesWith("settings not restored").size(), 3u);
    EXPECT_EQ(readText(d.path()), original);

    d.c->Animate(1);
    EXPECT_EQ(readText(d.path() + ".broken"), original);
    EXPECT_TRUE(d.w.logged("kept as " + d.path() + ".broken"));
    d.w.frames(1);
    EXPECT_TRUE(d.c->solouna);

    // The copy kept before it moves one place on rather than being lost.
    EXPECT_EQ(readText(d.path() + ".broken.1"), "an older copy");

    // Only a file that failed is kept: the next save leaves the copy alone.
    d.c->Animate(1);
    EXPECT_EQ(readText(d.path() + ".broken"), original);
    EXPECT_EQ(d.w.logLinesWith("kept as").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedFile,
    ::testing::Values(MalformedCase{"OneLine", 1, 99, ""}, MalformedCase{"Empty", 0, 99, ""},
                      MalformedCase{"AngleWithFraction", 100, line.nextAngle, "12.5"},
                      MalformedCase{"SkinNotANumber", 100, line.skinID, "two"},
                      MalformedCase{"AngleTooBig", 2, line.nextAngle, "2147483648"},
                      MalformedCase{"WidgetNotANumber", 69, line.widgetGearIndex, "x"},
                      MalformedCase{"LogoAngle", 69, line.LogoGearAngle, "1..2"},
                      MalformedCase{"OdometerEmpty", 69, line.kilometers, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, WhenOnlyTheWriteBackFailsTheRestoreCountsAsDone) {
    TempDir data;
    writeLines(settingsIn(data), fullFile("45", "1"));
    const std::string original = readText(settingsIn(data));
    // The temporary file cannot be created: the storage refuses every write.
    fs::create_directory(settingsIn(data) + ".tmp");

    Dashboard d(data.path);
    d.w.frames(1);
    EXPECT_TRUE(d.c->solouna);
    EXPECT_EQ(d.c->nextAngle, 45.0f);
    EXPECT_EQ(d.w.logLinesWith("settings not saved, old file kept").size(), 1u);
    d.w.frames(3);
    EXPECT_EQ(d.w.logLinesWith("settings not saved").size(), 1u) << "the restore is not repeated";
    EXPECT_NE(d.c->degreeAngle, 0.0f) << "the carousel moves";

    // A trigger tries again; its save fails, and the operation stops there.
    d.w.clearEvents();
    EXPECT_THROW(d.c->Animate(1), StorageError);
    EXPECT_FALSE(d.w.logged("CameraAnimator:Animate();"));
    EXPECT_EQ(readText(d.path()), original);

    fs::remove(settingsIn(data) + ".tmp");
    d.c->Animate(1);
    EXPECT_EQ(linesOf(d.path())[line.nextAngle], "270");
}

TEST(SettingsFile, AnAppButtonObjectWithoutItsComponentFailsTheSaveBeforeWriting) {
    Dashboard d;
    d.w.add("Cylinder_9");
    d.w.frames(1);
    EXPECT_THROW(d.c->SaveData(), MissingComponent);
    EXPECT_FALSE(fs::exists(d.path()));
}

// A process killed at any moment of a save leaves a file that restores.
TEST(SettingsFile, KillingASaveAtRandomMomentsNeverLeavesAFileThatDoesNotRestore) {
    // Every other trial without the flush, which replaces the file by swapping the names.
    TempDir data;
    FileStorage flushing(data.path, true), swapping(data.path, false);
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    float lastSeen = -1;
    int trials = 0;
    for (; trials < 400; ++trials) {
        Dashboard writer(data.path);
        writer.w.engine->services().storageIn = trials % 2 ? &swapping : &flushing;
        writer.buttons[1]->AppPackageName = "app.2";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                for (float km = float(trials * 100000);; km += 1) writer.c->SaveKilometers(km);
            } catch (...) {
                _exit(2);  // never back into the test runner
            }
        }
        usleep(useconds_t(delayMicros(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (!fs::exists(settingsIn(data))) continue;  // killed before its first save

        Dashboard reader(data.path);
        reader.w.frames(1);
        ASSERT_TRUE(reader.c->solouna)
            << "trial " << trials << ": " << ::testing::PrintToString(reader.w.logLines());
        EXPECT_GE(reader.c->kilometers, lastSeen);
        lastSeen = reader.c->kilometers;
        EXPECT_EQ(reader.buttons[1]->AppPackageName, "app.2");
        // Beside the file, at most the spare files a save writes into.
        for (auto& entry : fs::directory_iterator(data.path)) {
            const std::string path = entry.path().string(), tmp = settingsIn(data) + ".tmp";
            EXPECT_TRUE(path == settingsIn(data) || path == tmp || path == tmp + ".1" ||
                        path == tmp + ".2")
                << path;
        }
    }
    EXPECT_EQ(trials, 400);
}

TEST(SettingsFile, ALineThatFailsStandsPrintableInTheLogLine) {
    TempDir data;
    auto file = fullFile();
    file[line.skinID] = "\x1b]0;owned\x07\x1b[2J";
    writeLines(settingsIn(data), file);
    Dashboard d(data.path);
    d.w.frames(1);
    ASSERT_FALSE(d.c->solouna);
    EXPECT_TRUE(d.w.logged("line 2 is not a whole number: \"?]0;owned??[2J\""))
        << d.w.logLines()[0];
    for (auto& line : d.w.logLines())
        for (char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << line;
}

// A settings file far too big to be ours fails to restore; the save that replaces it keeps it
// aside without copying it, so a device that takes no more than 64 KB still keeps 2 MB.
TEST(SettingsFile, AFileTooBigToRestoreIsKeptAsideWithoutACopy) {
    TempDir data;
    auto file = fullFile();
    file[99] = std::string(2 << 20, 'x');
    writeLines(settingsIn(data), file);
    const std::string original = readText(settingsIn(data));
    Dashboard d(data.path);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Never back into the test runner, not even by a throw.
        try {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64 << 10, 64 << 10};
            setrlimit(RLIMIT_FSIZE, &limit);
            d.w.frames(2);
            bool failed = !d.c->solouna && int(d.w.logLinesWith("too big to be ours").size()) == 2;
            d.c->Animate(1);
            d.w.frames(1);
            _exit(failed && d.c->solouna ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readText(d.path() + ".broken"), original);
    EXPECT_EQ(linesOf(d.path()).at(line.nextAngle), "315");
}

struct RefusingCase {
    const char* name;
    const char* obstacle;  // a folder under the settings file's name and this makes the save fail
    bool keptOnFailure;    // the failing save already kept the file aside
};

class RefusingStorage : public ::testing::TestWithParam<RefusingCase> {};

// A file that does not restore, on storage that refuses the save that would replace it: the
// restore stands with what it had set and the dashboard runs; the next trigger saves again.
TEST_P(RefusingStorage, EndsTheRestoreOnceTheSaveThatWouldReplaceTheFileFails) {
    const RefusingCase& p = GetParam();
    TempDir data;
    auto file = fullFile("90", "1");
    file[line.package(0)] = "app.1";
    file[line.widgetGearIndex] = "x";  // fails after the angle, the skin and the bindings are set
    writeLines(settingsIn(data), file);
    const std::string original = readText(settingsIn(data));
    fs::create_directory(settingsIn(data) + p.obstacle);

    Dashboard d(data.path);
    SceneObject& forward = d.w.add("ForwardButton");
    forward.pressSensitive = true;
    d.w.attach<AnimateForward>(forward);
    d.w.frames(2);
    ASSERT_EQ(int(d.w.logLinesWith("settings not restored").size()), 2);

    d.w.engine->press(forward);
    d.w.frames(1);
    d.w.engine->release(true);
    d.w.frames(60);
    EXPECT_TRUE(d.c->solouna);
    EXPECT_EQ(int(d.w.logLinesWith("settings could not be restored or replaced").size()), 1);
    EXPECT_EQ(int(d.w.logLinesWith("settings not restored").size()), 2) << "not retried";
    EXPECT_EQ(d.c->nextAngle, 315.0f);
    EXPECT_GT(d.c->degreeAngle, 300.0f) << "the carousel moves";
    EXPECT_EQ(d.c->skinID, 1);
    EXPECT_EQ(d.buttons[0]->AppPackageName, "app.1");
    EXPECT_EQ(readText(d.path()), original);
    EXPECT_EQ(fs::exists(d.path() + ".broken") && !fs::is_directory(d.path() + ".broken"),
              p.keptOnFailure);

    fs::remove(settingsIn(data) + p.obstacle);
    d.c->Animate(1);
    EXPECT_EQ(readText(d.path() + ".broken"), original);
    EXPECT_FALSE(fs::exists(d.path() + ".broken.1")) << "kept once";
    auto lines = linesOf(d.path());
    EXPECT_EQ(lines[line.nextAngle], "270");
    EXPECT_EQ(lines[line.skinID], "1");
    EXPECT_EQ(lines[line.package(0)], "app.1");
}

INSTANTIATE_TEST_SUITE_P(Obstacles, RefusingStorage,
                         ::testing::Values(RefusingCase{"TheWriteFails", ".tmp", true},
                                           RefusingCase{"KeepingTheFileFails", ".broken", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NotAFileCase {
    const char* name;
    const char* kind;
};

class NotAFile : public ::testing::TestWithParam<NotAFileCase> {};

// Something other than a file at the settings path is named once and left alone: nothing is
// restored, and saves fail rather than move or replace it.
TEST_P(NotAFile, IsNamedOnceAndNeverMovedOrReplaced) {
    const NotAFileCase& p = GetParam();
    Dashboard d;
    const std::string path = d.path();
    const std::string name = p.name;
    if (name == "Directory") {
        fs::create_directory(path);
        writeText(path + "/inside", "theirs");
    } else if (name == "Fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
        fs::create_symlink("/dev/null", path);
    }
    const fs::file_type type = fs::symlink_status(path).type();

    d.w.frames(3);
    EXPECT_TRUE(d.c->solouna);
    EXPECT_EQ(
        int(d.w.logLinesWith(path + " is " + p.kind + ", not a file; nothing restored").size()), 1)
        << ::testing::PrintToString(d.w.logLines());
    EXPECT_EQ(d.c->kilometers, 0.0f);
    for (int i = 0; i < 2; ++i) {
        try {
            d.c->Animate(1);
            ADD_FAILURE() << "a save replaced " << p.kind;
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find(p.kind), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(fs::symlink_status(path).type(), type);
    if (name == "Directory") {
        EXPECT_EQ(readText(path + "/inside"), "theirs");
    }
    for (auto& entry : fs::directory_iterator(d.w.dataDir))
        EXPECT_EQ(entry.path().string(), path) << "nothing beside it";
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFile,
                         ::testing::Values(NotAFileCase{"Directory", "a directory"},
                                           NotAFileCase{"Fifo", "a FIFO"},
                                           NotAFileCase{"LinkToADevice", "a device"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The power lost at any change a save makes, on a device that then keeps any part of what it had
// not been told to keep: the settings restore to the record of the last save the storage's thread
// had put on the device, or to the one on its way; a file that did not restore survives until its
// replacement does. Each save is let through the storage's thread before the next step, so that
// the device sees the calls in one order and the power cut falls on each of them in turn.
TEST(SettingsFile, APowerLossAtAnyMomentRestoresTheOldOrTheNewRecord) {
    const std::string folder = "/device/data", path = SettingsFile::pathIn(folder);
    auto wellFormed = fullFile();
    wellFormed[line.kilometers] = "1000";
    const std::string broken = textOf(fullFile("12.5"));
    constexpr float brokenRecord = -1;  // the file that does not restore

    // The first frame's restore (and the write-back of a well-formed file), then three odometer
    // steps, the last written into the file the one before put aside; the records are told apart
    // by their odometer total.
    struct Run {
        float returned;   // the record of the last save that reached the device
        float attempted;  // the record on its way when the power went
    };
    auto run = [&](testing::PowerLossFileSystem& device, bool fromBroken) {
        device.place(path, fromBroken ? broken : textOf(wellFormed));
        FileStorage storage(folder, true, device);
        Dashboard writer("", false);
        writer.w.engine->services().storageIn = &storage;
        Run r{fromBroken ? brokenRecord : 1000, fromBroken ? brokenRecord : 1000};
        writer.w.frames(1);
        storage.waitForThread();
        if (device.powered()) r.returned = r.attempted;
        for (float km : {1001.0f, 1002.0f, 1003.0f}) {
            if (!device.powered()) break;  // the program stopped with the power
            r.attempted = km;
            try {
                writer.c->SaveKilometers(km);
            } catch (const StorageError&) {
            }
            storage.waitForThread();
            if (device.powered()) r.returned = km;
        }
        return r;
    };
    long changes[2];
    for (bool fromBroken : {false, true}) {
        testing::PowerLossFileSystem device(folder);
        run(device, fromBroken);
        changes[fromBroken] = device.changes();
    }

    std::mt19937 random(20260301);
    int trials = 0;
    for (; trials < 1000; ++trials) {
        const bool fromBroken = trials % 2;
        testing::PowerLossFileSystem device(folder);
        device.cutPowerAfter(std::uniform_int_distribution<long>(0, changes[fromBroken])(random));
        const Run r = run(device, fromBroken);
        device.restart(random);

        FileStorage storage(folder, true, device);
        Dashboard reader("", false);
        reader.w.engine->services().storageIn = &storage;
        if (fromBroken) {
            ASSERT_TRUE(device.bytesAt(path) == broken ||
                        device.bytesAt(path + ".broken") == broken)
                << "trial " << trials << ": the file that did not restore is lost";
        }
        reader.w.frames(1);
        storage.waitForThread();
        const float restored = reader.c->solouna ? reader.c->kilometers : brokenRecord;
        ASSERT_TRUE(restored == r.returned || restored == r.attempted)
            << "trial " << trials << ": restored " << restored << ", last save returned "
            << r.returned << ", the next wrote " << r.attempted
            << ::testing::PrintToString(reader.w.logLines());
        if (restored == brokenRecord) {
            ASSERT_EQ(device.bytesAt(path), broken) << "trial " << trials;
        }
    }
    EXPECT_EQ(trials, 1000);
}

}  // namespace
}  // namespace cruscotto
