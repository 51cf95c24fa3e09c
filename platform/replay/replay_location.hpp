#pragma once
// Location replayed from a recorded track (platform/replay/track_reader.hpp), at real time or
// faster by a factor, looping at the end if asked. Each reading is the latest point whose time
// has come; the start request runs the clock from zero. An empty track fails the start. Points
// out of range (LocationCheck) are dropped from the track before it plays. The fix is current
// while the points play: always when looping, else until the stale time after the last point
// (the way a receiver's fix goes). A gap inside the track is not taken for a lost fix.
#include <functional>

#include "platform/common/location_check.hpp"
#include "platform/location_service.hpp"
#include "platform/replay/track_reader.hpp"

namespace cruscotto {

class ReplayLocation final : public LocationService {
public:
    // Seconds from any fixed origin; the steady clock unless a test gives its own.
    using Now = std::function<double()>;
    ReplayLocation(Track track, double speed, bool loop, bool enabledByUser = true, Now now = {},
                   Log* log = nullptr);

    bool isEnabledByUser() override { return enabled_; }
    void start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    LocationStatus status() override { return status_; }
    LocationReading lastReading() override { return reading_; }
    bool hasCurrentFix() override { return fixCurrent_; }
    void poll() override;

    const Track& track() const { return track_; }
    long dropped() const { return check_.dropped(); }

private:
    Track track_;
    double speed_;
    bool loop_;
    bool enabled_;
    Now now_;
    LocationCheck check_;
    double startedAt_ = 0;
    LocationStatus status_ = LocationStatus::stopped;
    LocationReading reading_;
    bool fixCurrent_ = false;
};

}  // namespace cruscotto
