#pragma once
// Where the sun stands and when it crosses an altitude, after NOAA's solar position equations
// (good to about a minute between the polar circles, a few minutes beyond them). Times are
// seconds since 1970-01-01 00:00:00 UTC; angles are degrees, positive north and east.
#include <optional>

namespace cruscotto::sun {

// The sun's centre 6° below the horizon: the ends of civil twilight, dawn and dusk.
inline constexpr double civilTwilight = -6;
// Sunrise and sunset as almanacs give them: the upper limb on the horizon, refraction included.
inline constexpr double sunriseAltitude = -0.8333;

// The geometric altitude of the sun's centre above the horizon.
double elevation(double utcSeconds, double latitude, double longitude);

// The day of a UTC date (its solar noon falls in it, give or take the longitude): when the sun
// climbs through altitude before noon and sinks through it after. Neither, when it stays above
// all day (polar day) or below (polar night); one alone on the days a polar season begins.
struct Crossings {
    std::optional<double> rising, setting;
    bool alwaysAbove = false, alwaysBelow = false;
};
Crossings crossings(int year, int month, int day, double latitude, double longitude,
                    double altitude);

// The first crossing of altitude after t, up and down alike, looking at most maxDays ahead;
// none within them (deep in a polar season).
std::optional<double> nextCrossing(double utcSeconds, double latitude, double longitude,
                                   double altitude, int maxDays = 370);

}  // namespace cruscotto::sun
