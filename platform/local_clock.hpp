#pragma once
// The device's local wall clock, with its offset from UTC.

namespace cruscotto {

struct LocalTime {
    int year = 2024, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int dayOfWeek = 1;  // 0 = Sunday .. 6 = Saturday
    // Local time minus UTC, in seconds: +7200 for 22:30 local at 20:30 UTC.
    int utcOffsetSeconds = 0;
};

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalTime now() = 0;
};

// The instant a local time stands for, in seconds since 1970-01-01 00:00:00 UTC.
long long utcSeconds(const LocalTime& t);

}  // namespace cruscotto
