/*
 * Tells a real move from the wander of a car that stands. holds() judges each new position and
 * gathers the evidence, comesToStand() turns that evidence into a stand, and clear() starts again
 * from a new reference. While standing, positions are measured from their own running mean instead
 * of the caller's reference.
 */
#include "location/standstill.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "location/location_math.hpp"

namespace cruscotto::location {

namespace {
// The shorter way between two longitudes, across the antimeridian too.
double lonOffset(double lon, double origin) { return std::remainder(lon - origin, 360.0); }
}  // namespace

bool Standstill::holds(float refLat, float refLon, float lat, float lon, float error,
                       float seconds) {
    // A repeated position gets its earlier verdict, so asking every frame neither weighs down the
    // mean nor fills recent_.
    if (lat == lastLat_ && lon == lastLon_) return lastHeld_;
    lastLat_ = lat;
    lastLon_ = lon;
    if (standing_) {
        addToPlace(lat, lon);
        const double n = count_;
        const float placeLat = float(originLat_ + sumLat_ / n);
        const float placeLon = float(std::remainder(originLon_ + sumLon_ / n, 360.0));
        // The mean already includes the new position: a second one 10 m from the first is 5 m from
        // the mean.
        lastHeld_ = haversineMetres(placeLat, placeLon, lat, lon) < error;
        return lastHeld_;
    }
    const float d = haversineMetres(refLat, refLon, lat, lon);
    lastHeld_ = d < (departing_ ? error * afterDeparture_ : error) || seconds < shortestStepSeconds;
    if (recentCount_ == int(recent_.size())) {
        std::move(recent_.begin() + 1, recent_.end(), recent_.begin());
        --recentCount_;
    }
    recent_[size_t(recentCount_++)] = {lat, lon, seconds};
    if (seconds > 0) {
        bounded_ = true;
        // The highest speed the step allows, error included: 10 m and an error of 5 m in 3 s give
        // 18 km/h.
        vouched_ = (d + error) / seconds * 3.6f;
    }
    return lastHeld_;
}

bool Standstill::comesToStand() {
    if (standing_ || !bounded_) return false;
    if (vouched_ >= standingBelowKmh && !staysStill()) return false;
    standing_ = true;
    startPlace(lastLat_, lastLon_);
    return true;
}

bool Standstill::staysStill() const {
    if (recentCount_ < 2) return false;
    const Seen& last = recent_[size_t(recentCount_ - 1)];
    if (last.seconds - recent_[0].seconds < stillSeconds) return false;
    const float reach = standingBelowKmh / 3.6f * stillSeconds;
    for (int i = recentCount_ - 2; i >= 0; --i) {
        const Seen& s = recent_[size_t(i)];
        if (haversineMetres(s.lat, s.lon, last.lat, last.lon) >= reach) return false;
        if (last.seconds - s.seconds >= stillSeconds) break;
    }
    return true;
}

float Standstill::vouchedKmh() const {
    if (standing_) return 0;
    return bounded_ ? vouched_ : std::numeric_limits<float>::infinity();
}

void Standstill::clear(float lat, float lon) {
    lastLat_ = lat;
    lastLon_ = lon;
    lastHeld_ = true;
    bounded_ = false;
    recentCount_ = 0;
    // Read before standing_ is cleared: it makes the next moves measure against the scaled error.
    departing_ = standing_;
    standing_ = false;
    count_ = 0;
}

void Standstill::startPlace(float lat, float lon) {
    originLat_ = lat;
    originLon_ = lon;
    sumLat_ = sumLon_ = 0;
    count_ = 0;
    addToPlace(lat, lon);
}

void Standstill::addToPlace(float lat, float lon) {
    sumLat_ += double(lat) - originLat_;
    // From an origin of 179.9, a longitude of -179.9 adds 0.2 and not -359.8, which would ruin the
    // mean.
    sumLon_ += lonOffset(lon, originLon_);
    ++count_;
}

}  // namespace cruscotto::location
