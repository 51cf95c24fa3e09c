/*
 * Keeps local time as a base second count plus the frame time added since, and turns the sum into
 * calendar fields on demand. A successful set replaces the base and drops the elapsed time; a
 * refused one changes nothing. The UTC offset is only reported, never added, because the base is
 * already local.
 */
#include "platform/headless/scripted_clock.hpp"

#include <chrono>
#include <cmath>

namespace cruscotto {

namespace chr = std::chrono;

ScriptedClock::ScriptedClock() { set(2024, 1, 1, 0, 0, 0); }

bool ScriptedClock::set(int year, int month, int day, int hour, int minute, int second,
                        int utcOffsetSeconds) {
    chr::year_month_day ymd{chr::year(year), chr::month(unsigned(month)), chr::day(unsigned(day))};
    if (!ymd.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || utcOffsetSeconds < -maxOffsetSeconds || utcOffsetSeconds > maxOffsetSeconds)
        return false;
    offset_ = utcOffsetSeconds;
    base_ = chr::sys_days(ymd).time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 +
            second;
    elapsed_ = 0;
    return true;
}

LocalTime ScriptedClock::now() {
    // The small nudge absorbs rounding: ten steps of 0.1 add up to just under 1, and must still
    // show one second.
    long long t = base_ + (long long)std::floor(elapsed_ + 1e-9);
    // Division truncates toward zero, so times before 1970 need rounding down: t = -1 gives day -1
    // and second 86399, which is 23:59:59 on 31 December 1969.
    long long days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    long long secs = t - days * 86400;
    chr::sys_days sd{chr::days(days)};
    chr::year_month_day ymd{sd};
    LocalTime lt;
    lt.year = int(ymd.year());
    lt.month = int(unsigned(ymd.month()));
    lt.day = int(unsigned(ymd.day()));
    lt.hour = int(secs / 3600);
    lt.minute = int(secs / 60 % 60);
    lt.second = int(secs % 60);
    lt.dayOfWeek = int(chr::weekday(sd).c_encoding());
    lt.utcOffsetSeconds = offset_;
    return lt;
}

}  // namespace cruscotto
