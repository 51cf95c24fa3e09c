/*
 * Tests a position against the coordinate ranges and keeps the tally of refusals, which grows
 * whether or not there is a log.
 */
#include "platform/common/location_check.hpp"

#include <cmath>

#include "text/number_format.hpp"

namespace cruscotto {

bool LocationCheck::usable(double latitude, double longitude) {
    // Written so that NaN fails too.
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

bool LocationCheck::pass(double latitude, double longitude) {
    if (usable(latitude, longitude)) return true;
    // The test sees the count before it is raised, so the second drop finds 1 and stays silent.
    if (dropped_++ == 0 && log_)
        log_->warning("location (" + source_ + "): dropped a position out of range (latitude " +
                      numbers::general(latitude) + ", longitude " + numbers::general(longitude) +
                      "); any more are only counted");
    return false;
}

}  // namespace cruscotto
