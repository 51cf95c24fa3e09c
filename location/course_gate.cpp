/*
 * Judges whether a new position is a real move from the last one kept or lies within the reading's
 * error. Coordinates 0, 0 mean that no position was kept yet.
 */
#include "location/course_gate.hpp"

namespace cruscotto::location {

CourseGate::Move CourseGate::judge(float fromLat, float fromLon, float lat, float lon, float error,
                                   float now) {
    const bool first = fromLat == 0 && fromLon == 0;
    // An error of 0 or less skips the standstill test, so such a reading counts as a move.
    if (!first && error > 0 &&
        standstill_.holds(fromLat, fromLon, lat, lon, error * errorShare, now - since_)) {
        standstill_.comesToStand();
        return Move::within;
    }
    // An accepted position restarts the standstill test and its clock.
    standstill_.clear(lat, lon);
    since_ = now;
    return first ? Move::first : Move::course;
}

}  // namespace cruscotto::location
