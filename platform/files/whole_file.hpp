#pragma once
// The whole of an open file, with a cap on its size: the one way the files backend and the
// desktop's icons read a file at once. What is not a regular file (a FIFO or a device put in its
// place, which could hold the frame), or holds more than maxBytes on disk or by the time it has
// been read (a file that grows while it is read), is refused, so no file fills the memory.
#include <string>

#include "platform/files/posix_calls.hpp"

namespace cruscotto {

struct WholeFile {
    enum class Refused { nothing, notRegular, tooLarge, unreadable };

    std::string bytes;
    Refused refused = Refused::nothing;
    long long size = 0;  // the file's size when it was opened
    int error = 0;       // errno, when unreadable

    explicit operator bool() const { return refused == Refused::nothing; }
};

WholeFile readWholeFile(int fd, long long maxBytes, PosixCalls& calls = PosixCalls::system());

}  // namespace cruscotto
