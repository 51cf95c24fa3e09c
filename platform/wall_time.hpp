#pragma once
// A local clock reading as a count of seconds and back, so that ages (of the kept weather, of
// a cached tile) can be taken across runs with whatever clock the run has: the system's, or the
// headless runner's scripted one.
#include <chrono>

#include "platform/local_clock.hpp"

namespace cruscotto {

inline long long secondsOf(const LocalTime& t) {
    namespace chr = std::chrono;
    const chr::year_month_day ymd{chr::year(t.year), chr::month(unsigned(t.month)),
                                  chr::day(unsigned(t.day))};
    return chr::sys_days(ymd).time_since_epoch().count() * 86400LL + t.hour * 3600LL +
           t.minute * 60LL + t.second;
}

inline LocalTime localTimeAt(long long seconds) {
    namespace chr = std::chrono;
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
    return t;
}

}  // namespace cruscotto
