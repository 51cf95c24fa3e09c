/*
 * Checks how long a tile may be kept, given a reply's Cache-Control and Expires text and the time
 * it came, and how an HTTP date becomes seconds since 1970. The two are tied together: an Expires
 * value counts through its date, and one that cannot be read leaves the week.
 */
#include "platform/maps/tile_policy.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

constexpr double day = 24 * 3600.0;
constexpr double now = 1718900000;  // 2024-06-20 16:13:20 UTC

struct FreshCase {
    const char* cacheControl;
    const char* expires;
    double fresh;  // seconds from now
};

TEST(TilePolicy, KeepsATileAsLongAsTheServerAllowsAndAWeekAtLeast) {
    // Seven days is 604800 s, the floor for shorter, missing or unreadable ages. 2592000 s is 30
    // days and 864000 s is 10, so both pass above it.
    const FreshCase cases[] = {
        {"", "", 7 * day},
        {"max-age=2592000", "", 30 * day},
        {"public, max-age=604800, stale-while-revalidate=86400", "", 7 * day},
        {"max-age=60", "", 7 * day},  // shorter than the policy's week
        {"no-cache", "", 7 * day},
        {"Max-Age = \"864000\"", "", 10 * day},
        {"s-maxage=9999999", "", 7 * day},  // a shared cache's, not ours
        {"max-age=", "", 7 * day},
        // Expires counts when max-age is not there, and loses to it when it is.
        {"", "Sat, 20 Jul 2024 16:13:20 GMT", 30 * day},
        {"max-age=864000", "Sat, 20 Jul 2024 16:13:20 GMT", 10 * day},
        {"", "Thu, 01 Jan 1970 00:00:00 GMT", 7 * day},
        {"", "0", 7 * day},
        {"", "Saturday, 20-Jul-24 16:13:20 GMT", 7 * day},
    };
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(tiles::freshUntil(c.cacheControl, c.expires, now) - now, c.fresh)
            << c.cacheControl << " | " << c.expires;
}

TEST(TilePolicy, ReadsHttpDatesInTheirStandardFormOnly) {
    EXPECT_EQ(tiles::httpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777.0);
    // Second 60, a leap second, is accepted and lands on the next midnight, 1 March 2024 00:00:00.
    EXPECT_EQ(tiles::httpDate("Thu, 29 Feb 2024 23:59:60 GMT"), 1709251200.0);
    for (const char* bad : {"", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Foo 1994 08:49:37 GMT",
                            "Sun, 6 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                            "Sun, 06 Nov 19x4 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                            "Sun Nov  6 08:49:37 1994", "Sun, 00 Nov 1994 08:49:37 GMT"})
        EXPECT_FALSE(tiles::httpDate(bad)) << bad;
}

}  // namespace
}  // namespace cruscotto
