#pragma once
// Location fixed by the config: one position, running as soon as it is asked to start.
// Useful where there is no receiver; nothing moves, so the speedometer stays at zero. Once started
// the position is always a current fix. A position out of range is dropped (LocationCheck): the
// start then fails, the reading stays zeros and there is no fix.
#include "platform/common/location_check.hpp"
#include "platform/location_service.hpp"

namespace cruscotto {

class FixedLocation final : public LocationService {
public:
    FixedLocation(double latitude, double longitude, bool enabledByUser = true, Log* log = nullptr)
        : enabled_(enabledByUser), check_("fixed", log) {
        usable_ = check_.pass(latitude, longitude);
        if (usable_) {
            fix_.latitude = float(latitude);
            fix_.longitude = float(longitude);
        }
    }

    bool isEnabledByUser() override { return enabled_; }
    void start(float, float) override {
        status_ = enabled_ && usable_ ? LocationStatus::running : LocationStatus::failed;
    }
    LocationStatus status() override { return status_; }
    // Zeros until started, like a receiver before its first fix.
    LocationReading lastReading() override {
        return status_ == LocationStatus::running ? fix_ : LocationReading{};
    }
    bool hasCurrentFix() override { return status_ == LocationStatus::running; }
    long dropped() const { return check_.dropped(); }

private:
    bool enabled_;
    LocationCheck check_;
    bool usable_ = false;
    LocationStatus status_ = LocationStatus::stopped;
    LocationReading fix_;
};

}  // namespace cruscotto
