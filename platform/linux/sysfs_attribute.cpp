/*
 * Opens sysfs files and reads their first line, with failures passed back through error, which
 * success leaves untouched. openAttribute checks the file type both before and after opening, and
 * readLine makes a single read through it.
 */
#include "platform/linux/sysfs_attribute.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cruscotto::sysfs {

int openAttribute(const std::string& path, int flags, int& error) {
    struct stat st;
    // A failed lstat, as for a missing path, goes on to the open, whose errno then tells the
    // reason.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = EINVAL;
        return -1;
    }
    // O_NONBLOCK covers one swapped in after the check.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Checks the file actually opened, since the path may have changed after lstat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = EINVAL;
        return -1;
    }
    return fd;
}

std::optional<std::string> readLine(const std::string& path, int& error) {
    const int fd = openAttribute(path, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    // Saved before close, which may overwrite errno.
    if (n < 0) error = errno;
    ::close(fd);
    if (n < 0) return std::nullopt;
    std::string line(text, size_t(n));
    return line.substr(0, line.find('\n'));
}

}  // namespace cruscotto::sysfs
