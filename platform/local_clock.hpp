#pragma once
// The device's local wall clock.

namespace cruscotto {

struct LocalTime {
    int year = 2024, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int dayOfWeek = 1;  // 0 = Sunday .. 6 = Saturday
};

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalTime now() = 0;
};

}  // namespace cruscotto
