// The window program's log: what it shows at each level, repeats held back, journal priorities.
#include "platform/linux/stderr_log.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

// The log is given out in the constructor and reads the time through this, so out and now are
// declared before it: members are built in order of declaration. Tests move time on by assigning
// now.
struct Logged {
    explicit Logged(StderrLog::Options o) : log(out, o, [this] { return now; }) {}
    std::ostringstream out;
    double now = 1000;
    StderrLog log;
};

struct LevelCase {
    LogLevel level;
    const char* shown;
};

class Levels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Levels, LinesBelowTheLevelAreDropped) {
    // The second option is the journal format; with false the lines carry no priority prefix.
    Logged l({GetParam().level, false});
    l.log.write("VVV::: CameraAnimator:Animate();");
    l.log.warning("audio: no sound device");
    l.log.error("error: MapTile on \"MapArea\" in update: boom");
    EXPECT_EQ(l.out.str(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    All, Levels,
    ::testing::Values(LevelCase{LogLevel::debug,
                                "VVV::: CameraAnimator:Animate();\naudio: no sound device\n"
                                "error: MapTile on \"MapArea\" in update: boom\n"},
                      LevelCase{LogLevel::warning,
                                "audio: no sound device\n"
                                "error: MapTile on \"MapArea\" in update: boom\n"},
                      LevelCase{LogLevel::error,
                                "error: MapTile on \"MapArea\" in update: boom\n"}));

TEST(StderrLog, AWarningInEveryFrameIsShownOnceAMinuteWithItsCount) {
    Logged l({LogLevel::warning, false});
    // 600 frames at 60 a second are about ten seconds, well within the window: the first line is
    // shown and 599 are held back.
    for (int frame = 0; frame < 600; ++frame, l.now += 1.0 / 60) l.log.error("error: x");
    l.log.warning("another");
    EXPECT_EQ(l.out.str(), "error: x\nanother\n");
    // The window runs from the line shown at 1000, and a line exactly at its end is shown again,
    // with the count of those held back.
    l.now = 1000 + StderrLog::repeatWindowSeconds;
    l.log.error("error: x");
    // Comes at the same instant as the line just shown, so it is held back and starts a new count.
    l.log.error("error: x");
    EXPECT_EQ(l.out.str(), "error: x\nanother\nerror: x (repeated 599 times)\n");
    // The same text at another level is another line.
    l.log.warning("error: x");
    EXPECT_EQ(l.out.str(), "error: x\nanother\nerror: x (repeated 599 times)\nerror: x\n");
}

// Repeats are not held back for write() lines: three equal ones at the same instant all appear.
TEST(StderrLog, DebugLinesAreAllShownWhenAskedFor) {
    Logged l({LogLevel::debug, false});
    for (int i = 0; i < 3; ++i) l.log.write("GPSPositioningTimer!!!!!");
    EXPECT_EQ(l.out.str(),
              "GPSPositioningTimer!!!!!\nGPSPositioningTimer!!!!!\nGPSPositioningTimer!!!!!\n");
}

TEST(StderrLog, EachEntryIsOneLineWithItsPriorityForTheJournal) {
    Logged l({LogLevel::debug, true});
    l.log.write("VVV::: lat = 42.5");
    l.log.warning("settings:\nkept aside");
    l.log.error("error: engine in HTTP poll: x\r\ny");
    // Each carriage return or newline becomes one space, so "\r\n" leaves two. Otherwise the rest
    // of an entry would stand on a line without a priority.
    EXPECT_EQ(
        l.out.str(),
        "<7>VVV::: lat = 42.5\n<4>settings: kept aside\n<3>error: engine in HTTP poll: x  y\n");
}

TEST(StderrLog, TheJournalStreamIsRecognisedByItsDeviceAndInode) {
    testing::TempDir dir;
    const std::string path = dir.file("stream");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    // The form is device, colon, inode, both in decimal, as systemd puts it in JOURNAL_STREAM.
    const std::string mine =
        std::to_string(std::uint64_t(st.st_dev)) + ":" + std::to_string(std::uint64_t(st.st_ino));
    // Same device but the next inode: a match on the device alone must not be enough.
    const std::string other = std::to_string(std::uint64_t(st.st_dev)) + ":" +
                              std::to_string(std::uint64_t(st.st_ino) + 1);
    EXPECT_TRUE(StderrLog::isJournalStream(mine.c_str(), fd));
    EXPECT_FALSE(StderrLog::isJournalStream(other.c_str(), fd)) << "output taken elsewhere";
    // Both numbers must be there and be read to the end; trailing characters make the whole text
    // invalid.
    for (const char* bad : {"", "12", "12:", ":34", "12:34x", "a:b"})
        EXPECT_FALSE(StderrLog::isJournalStream(bad, fd)) << bad;
    EXPECT_FALSE(StderrLog::isJournalStream(nullptr, fd));
    ::close(fd);
}

}  // namespace
}  // namespace cruscotto
