#pragma once
// The POSIX calls the file storage makes, behind one seam so that a test can stand a simulated
// device in for the kernel (a page cache that loses what was not flushed when the power goes).
// Each call has the system call's contract: -1 and errno on failure.
#include <sys/stat.h>
#include <sys/types.h>

namespace cruscotto {

class PosixCalls {
public:
    virtual ~PosixCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
    virtual int ftruncate(int fd, off_t size) = 0;
    virtual int fstat(int fd, struct stat* st) = 0;
    virtual int stat(const char* path, struct stat* st) = 0;
    virtual int lstat(const char* path, struct stat* st) = 0;
    virtual int fdatasync(int fd) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    // Swaps the two names (renameat2 with RENAME_EXCHANGE).
    virtual int exchange(const char* a, const char* b) = 0;
    virtual int link(const char* existing, const char* newName) = 0;
    virtual int unlink(const char* path) = 0;
    virtual int mkdir(const char* path, mode_t mode) = 0;

    // The kernel's own.
    static PosixCalls& system();
};

}  // namespace cruscotto
