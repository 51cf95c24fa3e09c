/*
 * Reads an open descriptor from its current position to the end, in pieces of up to 16384 bytes; a
 * refused result carries no bytes, and closing the descriptor stays with the caller.
 */
#include "platform/files/whole_file.hpp"

#include <algorithm>
#include <cerrno>

namespace cruscotto {

WholeFile readWholeFile(int fd, long long maxBytes, PosixCalls& calls) {
    WholeFile f;
    struct stat st;
    if (calls.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        f.refused = WholeFile::Refused::notRegular;
        return f;
    }
    f.size = st.st_size;
    if (f.size > maxBytes) {
        f.refused = WholeFile::Refused::tooLarge;
        return f;
    }
    f.bytes.reserve(size_t(f.size));
    // Never more than one byte past the cap, which tells a file that grew while it was read.
    const size_t cap = size_t(maxBytes) + 1;
    char buffer[16384];
    for (;;) {
        // Never asks for zero bytes, as a full count returns below, so a read of 0 means the end.
        // With maxBytes 10 the cap is 11, and an 11th byte refuses the file.
        const ssize_t n = calls.read(fd, buffer, std::min(sizeof buffer, cap - f.bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            f.refused = WholeFile::Refused::unreadable;
            f.error = errno;
            f.bytes.clear();
            return f;
        }
        if (n == 0) return f;
        f.bytes.append(buffer, size_t(n));
        if (f.bytes.size() == cap) {
            f.refused = WholeFile::Refused::tooLarge;
            f.bytes.clear();
            return f;
        }
    }
}

}  // namespace cruscotto
