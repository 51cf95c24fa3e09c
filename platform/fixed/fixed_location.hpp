#pragma once
// Location fixed by the config: one position, running as soon as it is asked to start.
// Useful where there is no receiver; nothing moves, so the speedometer stays at zero.
#include "platform/location_service.hpp"

namespace cruscotto {

class FixedLocation final : public LocationService {
public:
    FixedLocation(double latitude, double longitude, bool enabledByUser = true)
        : enabled_(enabledByUser) {
        fix_.latitude = float(latitude);
        fix_.longitude = float(longitude);
    }

    bool isEnabledByUser() override { return enabled_; }
    void start(float, float) override {
        status_ = enabled_ ? LocationStatus::running : LocationStatus::failed;
    }
    LocationStatus status() override { return status_; }
    // Zeros until started, like a receiver before its first fix.
    LocationReading lastReading() override {
        return status_ == LocationStatus::running ? fix_ : LocationReading{};
    }

private:
    bool enabled_;
    LocationStatus status_ = LocationStatus::stopped;
    LocationReading fix_;
};

}  // namespace cruscotto
