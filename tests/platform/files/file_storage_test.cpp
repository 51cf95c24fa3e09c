#include "platform/files/file_storage.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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
    for (const char* name : {"missing", "folder", "huge"}) {
        std::string error;
        EXPECT_FALSE(storage.readAllLines(dir.file(name), error)) << name;
        EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
    }
    EXPECT_FALSE(storage.exists(dir.file("folder")));
}

// Runs body in a child process and gives its exit status; the child never returns.
template <class F>
int inChild(F body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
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

TEST(FileStorage, CopyKeepsTheBytesAndReplacesAnOlderCopy) {
    TempDir dir;
    FileStorage storage(dir.path);
    testing::writeText(dir.file("a"), "x\r\ny");
    testing::writeText(dir.file("a.broken"), "older copy");
    std::string error;
    ASSERT_TRUE(storage.copyFile(dir.file("a"), dir.file("a.broken"), error)) << error;
    EXPECT_EQ(testing::readText(dir.file("a.broken")), "x\r\ny");
    EXPECT_FALSE(storage.copyFile(dir.file("missing"), dir.file("b"), error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b")));
}

}  // namespace
}  // namespace cruscotto
