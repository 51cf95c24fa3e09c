// The sysfs backlight against folders laid out as /sys/class/backlight/NAME is: written as the
// panel's own steps, refused with one line that names the udev rule, and found by "auto".
#include "platform/linux/sysfs_backlight.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/headless/headless_log.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::readText;
using testing::TempDir;
using testing::writeText;

// brightness and max_brightness, as the kernel gives them.
std::string panel(const TempDir& classFolder, const std::string& name, const std::string& max) {
    const std::string folder = classFolder.file(name);
    std::filesystem::create_directories(folder);
    writeText(folder + "/max_brightness", max + "\n");
    // Starts at the maximum, so a panel that was never written still reads as its max.
    writeText(folder + "/brightness", max + "\n");
    return folder;
}

struct Step {
    int percent;
    const char* written;
};

TEST(SysfsBacklight, WritesThePercentInThePanelsOwnSteps) {
    TempDir dir;
    const std::string folder = panel(dir, "intel_backlight", "937");
    EventLog events;
    HeadlessLog log(events);
    SysfsBacklight b(folder, log, false);
    // At least one step: 0 would turn some panels off.
    for (Step s : {Step{30, "281\n"}, Step{100, "937\n"}, Step{1, "9\n"}}) {
        b.setBrightness(s.percent);
        EXPECT_EQ(readText(folder + "/brightness"), s.written) << s.percent;
    }
    const std::string coarse = panel(dir, "acpi_video0", "7");
    SysfsBacklight c(coarse, log, false);
    c.setBrightness(1);
    EXPECT_EQ(readText(coarse + "/brightness"), "1\n");
    EXPECT_TRUE(events.lines().empty());
}

TEST(SysfsBacklight, AFolderThatIsNoBacklightIsOneLogLine) {
    TempDir dir;
    EventLog events;
    HeadlessLog log(events);
    SysfsBacklight b(dir.file("nothing"), log, false);
    b.setBrightness(50);
    b.setBrightness(60);
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("no readable max_brightness"), std::string::npos)
        << events.lines()[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("nothing/brightness")));
}

// As a user without the udev rule: root writes anything, so the write runs in a child that has
// given up root, and its log comes back through a pipe.
TEST(SysfsBacklight, ARefusedWriteNamesTheRuleOnceAndFailsNothing) {
    TempDir dir;
    const std::string folder = panel(dir, "panel", "100");
    ::chmod(dir.path.c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder + "/max_brightness").c_str(), 0644);
    ::chmod((folder + "/brightness").c_str(), 0444);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        EventLog events;
        HeadlessLog log(events);
        SysfsBacklight b(folder, log, false);
        b.setBrightness(40);
        b.setBrightness(80);
        std::string text;
        for (auto& l : events.lines()) text += l + "\n";
        const bool unwritten = b.written() == -1;
        if (::write(out[1], text.data(), text.size()) != ssize_t(text.size())) ::_exit(4);
        ::_exit(unwritten ? 0 : 5);
    }
    ::close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not give up root, or wrote";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("SUBSYSTEM==\"backlight\""), std::string::npos) << text;
    EXPECT_EQ(readText(folder + "/brightness"), "100\n");
}

// Runs body in a child that is killed if it takes more than ten seconds: a backlight that blocks
// fails the test instead of hanging it. The child's exit status comes back (-1: it hung).
template <class Body>
int withinTenSeconds(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A FIFO in place of an attribute stopped the program at its first frame: the open waited for a
// writer (max_brightness) or a reader (brightness) that never came. Only regular files are
// opened, and never waited on; a FIFO or a device is refused with one line.
TEST(SysfsBacklight, AFifoOrADeviceInPlaceOfAnAttributeIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;  // the attribute that is no regular file
        bool fifo;         // else a device: /dev/zero
        const char* line;
    };
    for (Case c : {Case{"max_brightness", true, "max_brightness is not a regular file"},
                   Case{"brightness", true, "brightness is not a regular file"},
                   Case{"max_brightness", false, "max_brightness is not a regular file"},
                   Case{"brightness", false, "brightness is not a regular file"}}) {
        for (bool threaded : {false, true}) {
            TempDir dir;
            const std::string folder = panel(dir, "panel", "100");
            const std::string path = folder + "/" + c.name;
            std::filesystem::remove(path);
            // The device is /dev/zero's own where we may make one (root), else a link to it.
            const int made = c.fifo ? ::mkfifo(path.c_str(), 0666)
                                    : ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5));
            if (made != 0) {
                ASSERT_FALSE(c.fifo) << "mkfifo";
                ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
            }
            const int status = withinTenSeconds([&] {
                EventLog events;
                HeadlessLog log(events);
                SysfsBacklight b(folder, log, threaded);
                b.setBrightness(40);
                if (threaded && !b.settle(5)) return 3;
                b.poll();
                if (events.lines().size() != 1 ||
                    events.lines()[0].find(c.line) == std::string::npos)
                    return 4;
                return b.written() == -1 ? 0 : 5;
            });
            EXPECT_EQ(status, 0) << c.name << (c.fifo ? " FIFO" : " device")
                                 << (threaded ? " threaded" : "") << " (-1: it hung)";
        }
    }
}

// The window program's backlight writes on a thread of its own; what it finds is logged on the
// main thread's poll, and a backlight going away never waits on it.
TEST(SysfsBacklight, OffTheFrameTheLatestRequestIsWrittenAndARefusalLoggedOnPoll) {
    TempDir dir;
    const std::string folder = panel(dir, "panel", "200");
    EventLog events;
    HeadlessLog log(events);
    {
        SysfsBacklight b(folder, log);
        b.setBrightness(10);
        b.setBrightness(30);
        ASSERT_TRUE(b.settle(10));
        EXPECT_EQ(b.written(), 60);
        EXPECT_EQ(readText(folder + "/brightness"), "60\n");
    }
    SysfsBacklight gone(dir.file("nothing"), log);
    gone.setBrightness(50);
    ASSERT_TRUE(gone.settle(10));
    EXPECT_TRUE(events.lines().empty()) << "logged off the main thread";
    gone.poll();
    gone.poll();
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("no readable max_brightness"), std::string::npos);
}

}  // namespace
}  // namespace cruscotto

namespace cruscotto {
namespace {

// A Raspberry Pi's official 7" screen is rpi_backlight on older kernels and 10-0045 or 11-0045
// (its I2C bus and address) under KMS; the folder may hold other entries than backlights.
TEST(SysfsBacklight, AllInListsEveryBacklightInNameOrder) {
    TempDir dir;
    panel(dir, "rpi_backlight", "255");
    panel(dir, "11-0045", "31");
    panel(dir, "10-0045", "31");
    writeText(dir.file("uevent"), "\n");
    EXPECT_EQ(SysfsBacklight::allIn(dir.path),
              (std::vector<std::string>{dir.file("10-0045"), dir.file("11-0045"),
                                        dir.file("rpi_backlight")}));
    EXPECT_EQ(SysfsBacklight::firstIn(dir.path), dir.file("10-0045"));
    TempDir empty;
    EXPECT_TRUE(SysfsBacklight::allIn(empty.path).empty());
    EXPECT_TRUE(SysfsBacklight::allIn(empty.file("missing")).empty());
}

}  // namespace
}  // namespace cruscotto
