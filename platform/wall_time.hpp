#pragma once
// The local time of an instant (seconds since 1970-01-01 00:00:00 UTC, as utcSeconds gives them)
// at a UTC offset: for showing when something kept across runs is from.
#include <chrono>

#include "platform/local_clock.hpp"

namespace cruscotto {

inline LocalTime localTimeAt(long long utc, int utcOffsetSeconds) {
    namespace chr = std::chrono;
    const long long seconds = utc + utcOffsetSeconds;
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long long rest = seconds - days * 86400;
    const chr::sys_days day{chr::days(days)};
    const chr::year_month_day ymd{day};
    LocalTime t;
    t.year = int(ymd.year());
    t.month = int(unsigned(ymd.month()));
    t.day = int(unsigned(ymd.day()));
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    t.dayOfWeek = int(chr::weekday(day).c_encoding());
    t.utcOffsetSeconds = utcOffsetSeconds;
    return t;
}

}  // namespace cruscotto
