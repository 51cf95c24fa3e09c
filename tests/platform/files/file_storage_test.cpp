#include "platform/files/file_storage.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/platform/files/power_loss_file_system.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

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

TEST(FileStorage, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    for (bool flush : {true, false}) {
        TempDir dir;
        FileStorage storage(dir.path, flush);
        std::string error;
        const std::string path = dir.file("settings.txt");
        ASSERT_TRUE(storage.writeAllLines(path, {"one", "two", "three"}, error)) << error;
        ASSERT_TRUE(storage.writeAllLines(path, {"", "b"}, error)) << error;
        EXPECT_EQ(testing::readText(path), "\nb\n") << flush;
        auto lines = storage.readAllLines(path, error);
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, (std::vector<std::string>{"", "b"}));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << flush;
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
        return storage.keepAside(path, kept, e) && storage.writeAllLines(path, {"new"}, e) ? 0 : 1;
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

}  // namespace
}  // namespace cruscotto
