/*
 * Turns recorded points into a position that follows a clock. The constructor filters the points
 * and settles the defaults, start stamps the clock, and each poll works out the reading afresh
 * from the time elapsed, so irregular polls build up no drift.
 */
#include "platform/replay/replay_location.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace cruscotto {

ReplayLocation::ReplayLocation(Track track, double speed, bool loop, bool enabledByUser, Now now,
                               Log* log)
    : track_(std::move(track)),
      speed_(speed > 0 && std::isfinite(speed) ? speed : 1),
      loop_(loop),
      enabled_(enabledByUser),
      now_(std::move(now)),
      check_("replay", log) {
    // Runs before start, whose emptiness test must see only the points kept; their order is
    // preserved for the binary search in poll.
    std::erase_if(track_.points,
                  [this](const TrackPoint& p) { return !check_.pass(p.latitude, p.longitude); });
    if (!now_)
        now_ = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

void ReplayLocation::start(float, float) {
    // Takes effect once: no later call rewinds the replay or retries a failed start.
    if (status_ != LocationStatus::stopped) return;
    if (!enabled_ || track_.points.empty()) {
        status_ = LocationStatus::failed;
        return;
    }
    startedAt_ = now_();
    status_ = LocationStatus::initializing;
}

void ReplayLocation::poll() {
    if (status_ != LocationStatus::initializing && status_ != LocationStatus::running) return;
    const auto& points = track_.points;
    const double origin = points.front().time;
    const double length = points.back().time - origin;
    double elapsed = (now_() - startedAt_) * speed_;
    double laps = 0;
    if (loop_) {
        // The last point stays a second before the track starts again.
        const double period = length + 1;
        // With points spanning 10 s the period is 11, so 25 s elapsed gives 2 laps and 3 s into
        // the third.
        laps = std::floor(elapsed / period);
        elapsed -= laps * period;
    }
    auto after = std::upper_bound(points.begin(), points.end(), origin + elapsed,
                                  [](double t, const TrackPoint& p) { return t < p.time; });
    // The max keeps prev in range should the time fall before the first point.
    const TrackPoint& p = *std::prev(std::max(after, points.begin() + 1));
    reading_.latitude = float(p.latitude);
    reading_.longitude = float(p.longitude);
    reading_.altitude = float(p.altitude);
    reading_.horizontalAccuracy = 0;
    reading_.timestamp = p.time + laps * (length + 1);
    status_ = LocationStatus::running;
    // Three seconds of the dashboard's time after the last point, whatever the replay speed.
    fixCurrent_ = loop_ || elapsed <= length + LocationService::fixGoesStaleSeconds * speed_;
}

}  // namespace cruscotto
