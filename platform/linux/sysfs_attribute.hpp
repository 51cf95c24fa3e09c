#pragma once
// A sysfs attribute, opened only when it is a regular file (sysfs attributes are) and never
// waited on: a FIFO in its place would block the open or the read, a device could be anything.
#include <optional>
#include <string>

namespace cruscotto::sysfs {

// The open file descriptor, or -1 with error set: EINVAL when the path is no regular file, else
// the open's errno. O_NONBLOCK and O_NOFOLLOW are added to flags.
int openAttribute(const std::string& path, int flags, int& error);
// The attribute's first line (without its line feed, at most 63 bytes), or none with error set;
// an empty file is an empty line.
std::optional<std::string> readLine(const std::string& path, int& error);

}  // namespace cruscotto::sysfs
