#pragma once
// Local clock of the headless runtime: set by the script, then advanced by frame time.
#include "platform/local_clock.hpp"

namespace cruscotto {

class ScriptedClock final : public LocalClock {
public:
    ScriptedClock();
    // Sets the clock and its offset from UTC; false for a date that does not exist or an offset
    // beyond ±14 hours.
    bool set(int year, int month, int day, int hour, int minute, int second,
             int utcOffsetSeconds = 0);
    void advance(double seconds) { elapsed_ += seconds; }
    LocalTime now() override;

    static constexpr int maxOffsetSeconds = 14 * 3600;

private:
    long long base_ = 0;  // seconds since 1970-01-01 00:00:00, local
    double elapsed_ = 0;
    int offset_ = 0;
};

}  // namespace cruscotto
