// Reading a whole file with a cap: what a reader gets for each kind of file put in its place.
#include "platform/files/whole_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/files/temp_dir.hpp"

namespace cruscotto {
namespace {

// Closes its descriptor when the scope ends, so a failed ASSERT that returns from the test early
// leaks nothing. A negative fd, from an open that failed, is left alone. Copying one would close
// the same descriptor twice.
struct Opened {
    int fd;
    ~Opened() {
        if (fd >= 0) ::close(fd);
    }
};

int openFile(const std::string& path) {
    // O_NONBLOCK matters for the FIFO case: with no writer at the other end, a plain read-only
    // open would wait forever. A folder opens read-only as well, so both reach readWholeFile and
    // are refused there.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

struct FileCase {
    const char* name;
    long long bytes;  // -1: a FIFO, -2: a folder
    WholeFile::Refused refused;
};

TEST(WholeFile, TakesRegularFilesUpToTheCapOnly) {
    TempDir dir;
    const long long cap = 40000;  // more than one read's buffer
    for (const FileCase& c : std::vector<FileCase>{
             {"empty", 0, WholeFile::Refused::nothing},
             {"at the cap", cap, WholeFile::Refused::nothing},
             {"one byte over", cap + 1, WholeFile::Refused::tooLarge},
             {"fifo", -1, WholeFile::Refused::notRegular},
             {"folder", -2, WholeFile::Refused::notRegular},
         }) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.bytes == -1)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (c.bytes == -2)
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        else
            std::ofstream(path, std::ios::binary) << std::string(size_t(c.bytes), 'x');
        // The stream above was a temporary, so its bytes were flushed and the file closed before
        // this open.
        Opened f{openFile(path)};
        ASSERT_GE(f.fd, 0);
        const WholeFile w = readWholeFile(f.fd, cap);
        EXPECT_EQ(w.refused, c.refused);
        // A refused file hands back no bytes at all, not the part that would have fitted.
        EXPECT_EQ(w.bytes.size(), c.refused == WholeFile::Refused::nothing ? size_t(c.bytes) : 0u);
        // The size is reported even on refusal: one byte over gives 40001 with empty bytes. A FIFO
        // or folder has no expected size here.
        if (c.bytes >= 0) {
            EXPECT_EQ(w.size, c.bytes);
        }
    }
}

// The file's size on opening is small, its contents are not: a file that grows while it is read
// stops one byte past the cap, however much more there is.
class GrowingFile final : public PosixCalls {
public:
    int open(const char* p, int fl, mode_t m) override { return real.open(p, fl, m); }
    ssize_t read(int fd, void* b, size_t n) override {
        // Counts what is asked for, not what arrives, so the test bounds the requests themselves.
        asked += n;
        return real.read(fd, b, n);
    }
    ssize_t write(int fd, const void* d, size_t n) override { return real.write(fd, d, n); }
    int ftruncate(int fd, off_t s) override { return real.ftruncate(fd, s); }
    int fstat(int fd, struct stat* st) override {
        const int r = real.fstat(fd, st);
        // Ten bytes is under the cap of 1000, so a check of the reported size lets the file
        // through and only the reading can find it too large.
        st->st_size = 10;
        return r;
    }
    int stat(const char* p, struct stat* st) override { return real.stat(p, st); }
    int lstat(const char* p, struct stat* st) override { return real.lstat(p, st); }
    int fdatasync(int fd) override { return real.fdatasync(fd); }
    int fsync(int fd) override { return real.fsync(fd); }
    int close(int fd) override { return real.close(fd); }
    int rename(const char* a, const char* b) override { return real.rename(a, b); }
    int exchange(const char* a, const char* b) override { return real.exchange(a, b); }
    int link(const char* a, const char* b) override { return real.link(a, b); }
    int unlink(const char* p) override { return real.unlink(p); }
    int mkdir(const char* p, mode_t m) override { return real.mkdir(p, m); }

    PosixCalls& real = PosixCalls::system();
    size_t asked = 0;
};

TEST(WholeFile, AFileThatGrowsPastTheCapWhileReadIsRefused) {
    TempDir dir;
    const std::string path = dir.file("growing");
    std::ofstream(path, std::ios::binary) << std::string(1 << 20, 'x');
    Opened f{openFile(path)};
    GrowingFile calls;
    const WholeFile w = readWholeFile(f.fd, 1000, calls);
    EXPECT_EQ(w.refused, WholeFile::Refused::tooLarge);
    // The size stays the one fstat gave, not a count of the bytes read.
    EXPECT_EQ(w.size, 10);
    EXPECT_TRUE(w.bytes.empty());
    // 1001 is the cap plus one: the extra byte tells a file over the cap from one exactly at it,
    // without reading the whole 1048576.
    EXPECT_LE(calls.asked, 1001u);
}

}  // namespace
}  // namespace cruscotto
