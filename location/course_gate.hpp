#pragma once
// Whether a new position gives the compass or the map a course from the position they last
// took one from. The first position gives none: there is no earlier one, and 0, 0 is no
// position. With a known error, a move must leave half again the error to give one, judged as
// the speedometer judges its steps (location/standstill.hpp): a parked car's wander never turns
// them, and the course is taken over a base long enough to be true to a few degrees.
#include "location/standstill.hpp"

namespace cruscotto::location {

class CourseGate {
public:
    enum class Move {
        first,   // the first position: take it as the one to measure from, no course
        within,  // no course, and the position to measure from stays
        course,  // a course from the old position to the new one, which replaces it
    };
    // `now` in seconds of the frame clock.
    Move judge(float fromLat, float fromLon, float lat, float lon, float error, float now);

    static constexpr float errorShare = 1.5f;

private:
    Standstill standstill_;
    float since_ = 0;  // when the position to measure from was taken
};

}  // namespace cruscotto::location
