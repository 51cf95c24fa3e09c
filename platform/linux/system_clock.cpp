/*
 * Splits the current time into local fields and shifts the two that tm counts differently: tm_year
 * 126 becomes 2026 and tm_mon 0 becomes month 1.
 */
#include "platform/linux/system_clock.hpp"

#include <ctime>

namespace cruscotto {

LocalTime SystemClock::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime l;
    l.year = tm.tm_year + 1900;
    l.month = tm.tm_mon + 1;
    l.day = tm.tm_mday;
    l.hour = tm.tm_hour;
    l.minute = tm.tm_min;
    l.second = tm.tm_sec;
    l.dayOfWeek = tm.tm_wday;
    l.utcOffsetSeconds = int(tm.tm_gmtoff);
    return l;
}

}  // namespace cruscotto
