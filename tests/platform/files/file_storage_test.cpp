#include "platform/files/file_storage.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/platform/files/power_loss_file_system.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::SmallDisk;
using testing::TempDir;

struct SplitCase {
    const char* text;
    std::vector<std::string> lines;
};

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, AcceptsEveryLineEnd) {
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SplitLines,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"a\nb\n", {"a", "b"}},
                      SplitCase{"a\r\nb\r\n", {"a", "b"}}, SplitCase{"a\rb\r", {"a", "b"}},
                      SplitCase{"a\nb", {"a", "b"}}, SplitCase{"\n\n", {"", ""}},
                      // A lone CR then LF is one line end; LF then CR is two.
                      SplitCase{"a\r\n\rb", {"a", "", "b"}}, SplitCase{"a\n\rb", {"a", "", "b"}},
                      SplitCase{" x \n", {" x "}}));

// Every file in the folder, by name.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileStorage, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    for (bool flush : {true, false}) {
        TempDir dir;
        const std::string path = dir.file("settings.txt");
        {
            FileStorage storage(dir.path, flush);
            std::string error;
            ASSERT_TRUE(storage.writeAllLines(path, {"one", "two", "three"}, error)) << error;
            ASSERT_TRUE(storage.writeAllLines(path, {"", "b"}, error)) << error;
            auto lines = storage.readAllLines(path, error);
            ASSERT_TRUE(lines);
            EXPECT_EQ(*lines, (std::vector<std::string>{"", "b"}));
            ASSERT_TRUE(storage.finish(error)) << error;
            EXPECT_EQ(testing::readText(path), "\nb\n") << flush;
        }
        EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"settings.txt"}) << flush;
    }
}

TEST(FileStorage, CreatesAMissingDataDirectory) {
    TempDir dir;
    FileStorage storage(dir.file("a/b"));
    std::string error;
    ASSERT_TRUE(storage.writeAllLines(dir.file("a/b/settings.txt"), {"1"}, error)) << error;
    EXPECT_TRUE(storage.exists(dir.file("a/b/settings.txt")));
}

TEST(FileStorage, WhatCannotBeReadIsRefusedWithAReason) {
    TempDir dir;
    FileStorage storage(dir.path);
    std::filesystem::create_directory(dir.file("folder"));
    testing::writeText(dir.file("huge"), std::string(FileStorage::maxReadBytes + 1, 'x'));
    // A FIFO with no writer would block a plain open for ever.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    for (const char* name : {"missing", "folder", "huge", "fifo"}) {
        std::string error;
        EXPECT_FALSE(storage.readAllLines(dir.file(name), error)) << name;
        EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
    }
    EXPECT_FALSE(storage.exists(dir.file("folder")));
}

// Runs body in a child process and gives its exit status; the child never returns, not even
// by a throw (which would run the rest of the tests in it).
template <class F>
int inChild(F body) {
    pid_t pid = fork();
    if (pid == 0) {
        try {
            _exit(body());
        } catch (...) {
            _exit(99);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(FileStorage, AWriteThatFailsKeepsTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.file("settings.txt");
    const std::vector<std::string> old(100, "old line");
    std::string error;
    FileStorage storage(dir.path);
    ASSERT_TRUE(storage.writeAllLines(path, old, error));
    ASSERT_TRUE(storage.finish(error)) << error;
    const std::string before = testing::readText(path);

    // A device that fills up after 64 bytes: the write itself fails part-way.
    int status = inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string e;
        bool ok = storage.writeAllLines(path, std::vector<std::string>(100, "new line"), e);
        return !ok && e.find("cannot write") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::readText(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A folder that cannot take the temporary file.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_FALSE(storage.writeAllLines(path, {"new"}, error));
    EXPECT_NE(error.find(path + ".tmp"), std::string::npos) << error;
    EXPECT_EQ(testing::readText(path), before);
}

TEST(FileStorage, KeepsTheLastThreeFilesSetAsideNewestFirst) {
    TempDir dir;
    FileStorage storage(dir.path);
    const std::string path = dir.file("a"), kept = dir.file("a.broken");
    std::string error;
    for (const char* line : {"first", "second", "third", "fourth"}) {
        ASSERT_TRUE(storage.writeAllLines(path, {line}, error)) << error;
        ASSERT_TRUE(storage.keepAside(path, kept, error)) << error;
        // Kept before and not replaced since (the write after it failed): kept once.
        ASSERT_TRUE(storage.keepAside(path, kept, error)) << error;
    }
    EXPECT_EQ(testing::readText(kept), "fourth\n");
    EXPECT_EQ(testing::readText(kept + ".1"), "third\n");
    EXPECT_EQ(testing::readText(kept + ".2"), "second\n");
    EXPECT_FALSE(std::filesystem::exists(kept + ".3"));
    EXPECT_FALSE(storage.keepAside(dir.file("missing"), dir.file("b"), error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b")));
}

// A file far past the size a read takes is kept without a byte of it being copied: a device
// that takes no more than 64 KB still keeps 2 MB aside.
TEST(FileStorage, KeepingABigFileAsideWritesNoneOfItsBytes) {
    TempDir dir;
    const std::string path = dir.file("settings.txt"), kept = path + ".broken";
    std::string big(2 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = char('a' + i / 4096 % 26);
    testing::writeText(path, big);
    FileStorage storage(dir.path);
    int status = inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 << 10, 64 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string e;
        return storage.keepAside(path, kept, e) && storage.writeAllLines(path, {"new"}, e) &&
                       storage.finish(e)
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::readText(kept), big);
    EXPECT_EQ(testing::readText(path), "new\n");
}

TEST(FileStorage, WithoutHardLinksTheKeptFileMovesAsideAndTheNextWriteReplacesIt) {
    testing::PowerLossFileSystem device("/data");
    device.hardLinks = false;
    device.place("/data/settings.txt", "old\n");
    FileStorage storage("/data", true, device);
    std::string error;
    ASSERT_TRUE(storage.keepAside("/data/settings.txt", "/data/settings.txt.broken", error))
        << error;
    EXPECT_EQ(device.bytesAt("/data/settings.txt.broken"), "old\n");
    ASSERT_TRUE(storage.writeAllLines("/data/settings.txt", {"new"}, error)) << error;
    ASSERT_TRUE(storage.finish(error)) << error;
    EXPECT_EQ(device.bytesAt("/data/settings.txt"), "new\n");
}

struct PlantedLinkCase {
    const char* name;
    const char* planted;  // the name that is a link to a file outside the folder
    bool keepFirst;       // the file is kept aside before the write
};

class PlantedLink : public ::testing::TestWithParam<PlantedLinkCase> {};

// The link's target keeps its bytes and the file stays a file, whether the link points at
// something or at nothing yet.
TEST_P(PlantedLink, IsNeverWrittenThrough) {
    const PlantedLinkCase& p = GetParam();
    for (bool flush : {true, false}) {
        for (bool targetExists : {true, false}) {
            TempDir dir, outside;
            const std::string path = dir.file("settings.txt"), target = outside.file("victim");
            testing::writeText(path, "old\n");
            if (p.keepFirst) testing::writeText(path + ".broken", "older\n");
            if (targetExists) testing::writeText(target, "victim\n");
            std::filesystem::create_symlink(target, dir.file(p.planted));
            FileStorage storage(dir.path, flush);
            std::string error;
            if (p.keepFirst) {
                ASSERT_TRUE(storage.keepAside(path, path + ".broken", error)) << error;
            }
            ASSERT_TRUE(storage.writeAllLines(path, {"new"}, error)) << error;
            ASSERT_TRUE(storage.finish(error)) << error;

            const std::string where = std::string(flush ? "flushed" : "unflushed") +
                                      (targetExists ? ", link to a file" : ", dangling link");
            EXPECT_EQ(std::filesystem::exists(target), targetExists) << where;
            if (targetExists) {
                EXPECT_EQ(testing::readText(target), "victim\n") << where;
            }
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)))
                << where;
            EXPECT_EQ(testing::readText(path), "new\n") << where;
            if (p.keepFirst) {
                EXPECT_EQ(testing::readText(path + ".broken"), "old\n") << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedLink,
    ::testing::Values(PlantedLinkCase{"Temporary", "settings.txt.tmp", false},
                      PlantedLinkCase{"KeptTemporary", "settings.txt.broken.tmp", true},
                      PlantedLinkCase{"KeptTemporaryAsWell", "settings.txt.tmp", true},
                      PlantedLinkCase{"OlderKeptCopy", "settings.txt.broken.1", true}),
    [](const auto& info) { return std::string(info.param.name); });

// What stands at a path, and that a write replaces nothing but a file: the thing stays, with
// whatever it holds, and no temporary is left beside it.
TEST(FileStorage, OnlyAFileIsReplaced) {
    namespace fs = std::filesystem;
    struct Thing {
        const char* name;
        FileKind kind;
        std::function<void(const std::string&)> make;
        fs::file_type type;  // as the folder lists it, links not followed
    };
    const std::vector<Thing> things = {
        {"directory", FileKind::directory,
         [](const std::string& p) {
             fs::create_directory(p);
             testing::writeText(p + "/inside", "kept");
         },
         fs::file_type::directory},
        {"FIFO", FileKind::fifo,
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"link to a device", FileKind::device,
         [](const std::string& p) { fs::create_symlink("/dev/null", p); }, fs::file_type::symlink},
    };
    for (bool flush : {true, false}) {
        for (const Thing& t : things) {
            TempDir dir;
            const std::string path = dir.file("settings.txt");
            t.make(path);
            FileStorage storage(dir.path, flush);
            EXPECT_EQ(storage.kindOf(path), t.kind) << t.name;
            std::string error;
            EXPECT_FALSE(storage.writeAllLines(path, {"new"}, error)) << t.name << " " << flush;
            EXPECT_NE(error.find(std::string(kindName(t.kind))), std::string::npos) << error;
            EXPECT_EQ(fs::symlink_status(path).type(), t.type) << t.name << " " << flush;
            if (t.kind == FileKind::directory) {
                EXPECT_EQ(testing::readText(path + "/inside"), "kept") << flush;
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp"))) << t.name << " " << flush;
        }
    }
    TempDir dir;
    FileStorage storage(dir.path);
    fs::create_symlink(dir.file("nothing"), dir.file("dangling"));
    EXPECT_EQ(storage.kindOf(dir.file("missing")), FileKind::none);
    EXPECT_EQ(storage.kindOf(dir.file("dangling")), FileKind::none);
    testing::writeText(dir.file("file"), "");
    EXPECT_EQ(storage.kindOf(dir.file("file")), FileKind::regular);
}

// The kernel's calls, with the flushes to the device (of a file's data, of a folder) held until
// let go, or failing.
class SlowDevice final : public PosixCalls {
public:
    enum Flush { data, folder };
    ~SlowDevice() override { letGo(); }
    void hold(Flush kind) {
        std::lock_guard lock(m_);
        held_[kind] = true;
    }
    void letGo() {
        {
            std::lock_guard lock(m_);
            held_[data] = held_[folder] = false;
        }
        changed_.notify_all();
    }
    bool held() {
        std::lock_guard lock(m_);
        return held_[data] || held_[folder];
    }
    // Until a flush is under way and held.
    void waitForAHeldFlush() {
        std::unique_lock lock(m_);
        changed_.wait(lock, [this] { return waiting_ > 0; });
    }
    int flushes() {
        std::lock_guard lock(m_);
        return flushes_;
    }
    std::atomic<bool> failing = false;

    int fdatasync(int fd) override {
        pass(data);
        if (failing) {
            errno = EIO;
            return -1;
        }
        return real_.fdatasync(fd);
    }
    int fsync(int fd) override {
        pass(folder);
        return real_.fsync(fd);
    }
    int open(const char* path, int flags, mode_t mode) override {
        return real_.open(path, flags, mode);
    }
    ssize_t read(int fd, void* b, size_t n) override { return real_.read(fd, b, n); }
    ssize_t write(int fd, const void* d, size_t n) override { return real_.write(fd, d, n); }
    int ftruncate(int fd, off_t size) override { return real_.ftruncate(fd, size); }
    int fstat(int fd, struct stat* st) override { return real_.fstat(fd, st); }
    int stat(const char* path, struct stat* st) override { return real_.stat(path, st); }
    int lstat(const char* path, struct stat* st) override { return real_.lstat(path, st); }
    int close(int fd) override { return real_.close(fd); }
    int rename(const char* a, const char* b) override { return real_.rename(a, b); }
    int exchange(const char* a, const char* b) override { return real_.exchange(a, b); }
    int link(const char* a, const char* b) override { return real_.link(a, b); }
    int unlink(const char* path) override { return real_.unlink(path); }
    int mkdir(const char* path, mode_t mode) override { return real_.mkdir(path, mode); }

private:
    void pass(Flush kind) {
        std::unique_lock lock(m_);
        flushes_ += kind == data;
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_[kind]; });
        --waiting_;
    }

    PosixCalls& real_ = PosixCalls::system();
    std::mutex m_;
    std::condition_variable changed_;
    bool held_[2] = {false, false};
    int waiting_ = 0, flushes_ = 0;
};

// A device that takes its time: the writer goes on, and only the newest content is flushed.
TEST(FileStorage, WritesReturnWhileTheDeviceFlushesAndTheNewestWaitingOneWins) {
    TempDir dir;
    SlowDevice device;
    device.hold(SlowDevice::data);
    // A hang guard: writes that waited for the device would only return once this lets go.
    std::thread guard([&] {
        for (int i = 0; i < 200 && device.held(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        device.letGo();
    });
    const std::string path = dir.file("settings.txt");
    std::string error;
    {
        FileStorage storage(dir.path, true, device);
        ASSERT_TRUE(storage.writeAllLines(path, {"one"}, error)) << error;
        device.waitForAHeldFlush();
        ASSERT_TRUE(storage.writeAllLines(path, {"two"}, error)) << error;
        ASSERT_TRUE(storage.writeAllLines(path, {"three"}, error)) << error;
        EXPECT_TRUE(device.held()) << "a write waited for the device";
        EXPECT_EQ(storage.readAllLines(path, error), std::vector<std::string>{"three"});
        EXPECT_EQ(storage.kindOf(path), FileKind::regular);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the first content is on its way";

        device.letGo();
        ASSERT_TRUE(storage.finish(error)) << error;
        EXPECT_EQ(testing::readText(path), "three\n");
        EXPECT_EQ(device.flushes(), 2) << "the content overtaken while waiting is never flushed";
    }
    guard.join();
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"settings.txt"});
}

std::uint64_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The file a swap puts aside takes the next content in place: saving makes no new files.
TEST(FileStorage, TheOldFileTakesTheNextContentInPlace) {
    TempDir dir;
    const std::string path = dir.file("settings.txt"), spare = path + ".tmp";
    FileStorage storage(dir.path);
    std::string error;
    for (const char* content : {"one", "two"}) {
        ASSERT_TRUE(storage.writeAllLines(path, {content}, error)) << error;
        storage.waitForThread();
    }
    EXPECT_EQ(testing::readText(path), "two\n");
    EXPECT_EQ(testing::readText(spare), "one\n") << "the old file, put aside by the swap";
    // Held open, the old file cannot go and have its number given to a new one.
    const int old = ::open(spare.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    const std::uint64_t oldInode = inodeOf(spare);
    ASSERT_TRUE(storage.writeAllLines(path, {"three"}, error)) << error;
    storage.waitForThread();
    EXPECT_EQ(inodeOf(path), oldInode);
    EXPECT_EQ(testing::readText(path), "three\n");
    EXPECT_EQ(testing::readText(spare), "two\n");
    ::close(old);
}

// Until the folder is on the device, a power loss may still leave the old file in place: so the
// old file, which the swap put under a spare's name, takes no new content before that.
TEST(FileStorage, TheOldFileTakesNoContentBeforeTheSwapIsOnTheDevice) {
    TempDir dir;
    SlowDevice device;
    const std::string path = dir.file("settings.txt");
    FileStorage storage(dir.path, true, device);
    std::string error;
    ASSERT_TRUE(storage.writeAllLines(path, {"one"}, error)) << error;
    storage.waitForThread();
    const int old = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    device.hold(SlowDevice::folder);
    ASSERT_TRUE(storage.writeAllLines(path, {"two"}, error)) << error;
    device.waitForAHeldFlush();
    ASSERT_TRUE(storage.writeAllLines(path, {"three"}, error)) << error;
    char bytes[16] = {};
    EXPECT_EQ(::pread(old, bytes, sizeof bytes - 1, 0), 4);
    EXPECT_STREQ(bytes, "one\n");
    ::close(old);
    device.letGo();
    ASSERT_TRUE(storage.finish(error)) << error;
    EXPECT_EQ(testing::readText(path), "three\n");
}

// A file also kept under another name is never written over: the kept copy stays as it was.
TEST(FileStorage, AnOldFileKeptAsideIsNotWrittenOver) {
    TempDir dir;
    const std::string path = dir.file("settings.txt"), kept = path + ".broken";
    FileStorage storage(dir.path);
    std::string error;
    for (const char* content : {"one", "two"}) {
        ASSERT_TRUE(storage.writeAllLines(path, {content}, error)) << error;
        storage.waitForThread();
    }
    ASSERT_TRUE(storage.keepAside(path, kept, error)) << error;
    for (const char* content : {"three", "four", "five"}) {
        ASSERT_TRUE(storage.writeAllLines(path, {content}, error)) << error;
        storage.waitForThread();
        EXPECT_EQ(testing::readText(kept), "two\n") << "after " << content;
    }
    EXPECT_EQ(testing::readText(path), "five\n");
}

// A flush that fails on the storage's thread is not lost: the next write and finish() say so,
// and the content goes again with them.
TEST(FileStorage, AFlushThatFailsIsReportedByTheNextWriteAndByFinish) {
    TempDir dir;
    SlowDevice device;
    const std::string path = dir.file("settings.txt");
    FileStorage storage(dir.path, true, device);
    std::string error;
    device.failing = true;
    ASSERT_TRUE(storage.writeAllLines(path, {"one"}, error)) << error;
    storage.waitForThread();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(storage.readAllLines(path, error), std::vector<std::string>{"one"});

    device.failing = false;
    EXPECT_FALSE(storage.writeAllLines(path, {"two"}, error));
    EXPECT_NE(error.find("did not reach the device: cannot flush " + path), std::string::npos)
        << error;
    storage.waitForThread();
    EXPECT_EQ(testing::readText(path), "two\n");
    EXPECT_TRUE(storage.writeAllLines(path, {"three"}, error)) << error;
    storage.waitForThread();

    device.failing = true;
    ASSERT_TRUE(storage.writeAllLines(path, {"four"}, error)) << error;
    EXPECT_FALSE(storage.finish(error));
    EXPECT_NE(error.find("cannot flush"), std::string::npos) << error;
    EXPECT_EQ(testing::readText(path), "three\n");
    device.failing = false;
    ASSERT_TRUE(storage.finish(error)) << error;
    EXPECT_EQ(testing::readText(path), "four\n") << "finish() tries the newest content again";
}

// A data folder the kernel remounted read-only after an error on the card: the save says so,
// not what the create after that failure met (the spare's name taken), with the flushes or
// without.
class FileStorageReadOnly : public ::testing::TestWithParam<bool> {};

TEST_P(FileStorageReadOnly, ASaveSaysTheDiskIsReadOnly) {
    SmallDisk disk("1m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string path = disk.file("settings.txt");
    FileStorage storage(disk.path(), GetParam());
    std::string error;
    ASSERT_TRUE(storage.writeAllLines(path, {"1"}, error)) << error;
    ASSERT_TRUE(storage.writeAllLines(path, {"2"}, error)) << error;
    storage.waitForThread();
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_FALSE(storage.writeAllLines(path, {"3"}, error));
    EXPECT_EQ(error, "cannot create " + path + ".tmp: Read-only file system");
}

INSTANTIATE_TEST_SUITE_P(Flushes, FileStorageReadOnly, ::testing::Bool());

}  // namespace
}  // namespace cruscotto
