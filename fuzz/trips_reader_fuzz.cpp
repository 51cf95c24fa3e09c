// The trips file's reader on any lines: what it accepts it writes back line for line, and what it
// reads from that is the same trips.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "location/trip_book.hpp"
#include "platform/files/file_storage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using cruscotto::location::TripBook;
    const auto lines =
        cruscotto::splitLines(std::string(reinterpret_cast<const char*>(data), size));
    const auto book = TripBook::fromLines(lines);
    if (!book) return 0;
    // Written once, the values are as the file keeps them: they read back and write the same.
    const auto once = TripBook::fromLines(book->toLines());
    if (!once) std::abort();
    const auto twice = TripBook::fromLines(once->toLines());
    if (!twice || !(twice->a == once->a) || !(twice->b == once->b) ||
        twice->toLines() != once->toLines())
        std::abort();
    return 0;
}
