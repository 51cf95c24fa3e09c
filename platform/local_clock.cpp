/*
 * Counts the days since 1970-01-01, adds the time of day and takes off the offset: 1970-01-02
 * 02:00:00 at +7200 gives 86400.
 */
#include "platform/local_clock.hpp"

#include <chrono>

namespace cruscotto {

long long utcSeconds(const LocalTime& t) {
    namespace chr = std::chrono;
    const chr::year_month_day ymd{chr::year(t.year), chr::month(unsigned(t.month)),
                                  chr::day(unsigned(t.day))};
    const long long days = chr::sys_days(ymd).time_since_epoch().count();
    return days * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second - t.utcOffsetSeconds;
}

}  // namespace cruscotto
