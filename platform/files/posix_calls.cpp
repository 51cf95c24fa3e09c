/*
 * Forwards each call straight to the system function, through one stateless object shared by all
 * callers. Nothing is retried, so an interrupted call or a short write reaches the caller as it
 * is.
 */
#include "platform/files/posix_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace cruscotto {

namespace {

class SystemCalls final : public PosixCalls {
public:
    int open(const char* path, int flags, mode_t mode) override {
        // The leading :: is needed, since a plain open here would name this member and call
        // itself.
        return ::open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t write(int fd, const void* data, size_t size) override {
        return ::write(fd, data, size);
    }
    int ftruncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
    int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
    int stat(const char* path, struct stat* st) override { return ::stat(path, st); }
    int lstat(const char* path, struct stat* st) override { return ::lstat(path, st); }
    int fdatasync(int fd) override { return ::fdatasync(fd); }
    int fsync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int exchange(const char* a, const char* b) override {
        // AT_FDCWD resolves relative paths against the working directory, as rename does. Both
        // names must exist, or the call fails.
        return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
    }
    int link(const char* existing, const char* newName) override {
        return ::link(existing, newName);
    }
    int unlink(const char* path) override { return ::unlink(path); }
    int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
};

}  // namespace

PosixCalls& PosixCalls::system() {
    // Built once, on the first call, even when threads race for it.
    static SystemCalls calls;
    return calls;
}

}  // namespace cruscotto
