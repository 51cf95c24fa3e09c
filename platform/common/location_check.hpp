#pragma once
// The one check every location backend runs a new position through before passing it on: both
// coordinates finite, the latitude within ±90° and the longitude within ±180°. Anything else is
// dropped and counted; the first drop is logged, once, so a receiver spewing garbage cannot
// flood the log.
#include <string>

#include "platform/log.hpp"

namespace cruscotto {

class LocationCheck {
public:
    // source names the backend in the log line ("gpsd", "replay", "fixed"); log may be null.
    LocationCheck(std::string source, Log* log) : source_(std::move(source)), log_(log) {}

    static bool usable(double latitude, double longitude);
    // Whether the position may be passed on; one that may not is counted (and the first logged).
    bool pass(double latitude, double longitude);
    long dropped() const { return dropped_; }

private:
    std::string source_;
    Log* log_;
    long dropped_ = 0;
};

}  // namespace cruscotto
