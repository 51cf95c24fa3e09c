/*
 * Checks that utcSeconds subtracts a local time's own offset to give the instant, both east and
 * west of UTC.
 */
#include "platform/local_clock.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

TEST(LocalClock, UtcSecondsOfALocalTime) {
    LocalTime rome{2024, 6, 21, 22, 30, 0, 5, 7200};
    EXPECT_EQ(utcSeconds(rome), 1719001800);  // 2024-06-21 20:30:00 UTC
    LocalTime newYork{2024, 1, 1, 0, 0, 0, 1, -5 * 3600};
    EXPECT_EQ(utcSeconds(newYork), 1704085200);  // 05:00 UTC
}

}  // namespace
}  // namespace cruscotto
