/*
 * Computes the sun's position for an instant and searches it for the times an altitude is crossed.
 * sunAt gives declination and equation of time, and elevation turns them into a height for a
 * place. crossingsFrom finds solar noon, takes half a day on either side and lets bisect narrow
 * each half that holds a crossing. nextCrossing repeats this day by day until a crossing lies
 * after the given instant.
 */
#include "core/solar_times.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace cruscotto::sun {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double day = 86400;
double rad(double d) { return d * pi / 180; }
double deg(double r) { return r * 180 / pi; }

struct SunState {
    double declination;     // degrees
    double equationOfTime;  // minutes
};

// NOAA's low-precision solar coordinates for an instant.
SunState sunAt(double utcSeconds) {
    // Julian days start at noon, hence the half: second 0 of 1970 is 2440587.5.
    const double julianDay = utcSeconds / day + 2440587.5;
    const double t = (julianDay - 2451545.0) / 36525.0;  // Julian centuries since J2000
    const double meanLongitude = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = rad(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double omega = rad(125.04 - 1934.136 * t);
    const double apparentLongitude =
        rad(meanLongitude + centre - 0.00569 - 0.00478 * std::sin(omega));
    const double meanObliquity =
        23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60;
    const double obliquity = rad(meanObliquity + 0.00256 * std::cos(omega));
    const double y = std::pow(std::tan(obliquity / 2), 2);
    const double l0 = rad(meanLongitude), e = eccentricity;
    const double equation = y * std::sin(2 * l0) - 2 * e * std::sin(m) +
                            4 * e * y * std::sin(m) * std::cos(2 * l0) -
                            0.5 * y * y * std::sin(4 * l0) - 1.25 * e * e * std::sin(2 * m);
    // The equation comes out as an angle; the earth turns one degree in 4 minutes, so the factor
    // gives minutes.
    return {deg(std::asin(std::sin(obliquity) * std::sin(apparentLongitude))), 4 * deg(equation)};
}

// The instant where f changes sign between a and b (f(a) and f(b) of opposite signs), to a second.
double bisect(double a, double b, const std::function<double(double)>& f) {
    const bool risingAtA = f(a) < 0;
    while (b - a > 1) {
        const double mid = (a + b) / 2;
        ((f(mid) < 0) == risingAtA ? a : b) = mid;
    }
    return (a + b) / 2;
}

double utcMidnight(int year, int month, int dayOfMonth) {
    namespace chr = std::chrono;
    const chr::year_month_day ymd{chr::year(year), chr::month(unsigned(month)),
                                  chr::day(unsigned(dayOfMonth))};
    return double(chr::sys_days(ymd).time_since_epoch().count()) * day;
}

Crossings crossingsFrom(double midnight, double latitude, double longitude, double altitude) {
    // Solar noon: the hour angle 0, the equation of time taken at the noon it shifts.
    double noon = midnight + (720 - 4 * longitude) * 60;
    noon = midnight + (720 - 4 * longitude - sunAt(noon).equationOfTime) * 60;
    auto above = [&](double t) { return elevation(t, latitude, longitude) - altitude; };
    const double before = noon - day / 2, after = noon + day / 2;
    Crossings c;
    // Noon stands for the day's highest point and the two ends for its lowest, so three signs tell
    // which halves hold a crossing.
    const double high = above(noon), lowBefore = above(before), lowAfter = above(after);
    if (high < 0) {
        c.alwaysBelow = true;
        return c;
    }
    // high is not negative here, so a negative end gives bisect the opposite signs it needs.
    if (lowBefore < 0) c.rising = bisect(before, noon, above);
    if (lowAfter < 0) c.setting = bisect(noon, after, above);
    c.alwaysAbove = !c.rising && !c.setting;
    return c;
}

}  // namespace

double elevation(double utcSeconds, double latitude, double longitude) {
    const SunState s = sunAt(utcSeconds);
    // Before 1970 this is negative, which does no harm: a whole day of 1440 minutes is 360° of
    // hour angle, and the cosine is the same.
    const double minutes = std::fmod(utcSeconds / 60, 1440.0);
    // Zero at solar noon, negative before it. At 15° east and 11:00 UTC with no equation of time,
    // (660 + 60) / 4 - 180 = 0.
    const double hourAngle = rad((minutes + s.equationOfTime + 4 * longitude) / 4 - 180);
    const double lat = rad(latitude), decl = rad(s.declination);
    const double cosZenith =
        std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(hourAngle);
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
    return 90 - deg(std::acos(std::clamp(cosZenith, -1.0, 1.0)));
}

Crossings crossings(int year, int month, int dayOfMonth, double latitude, double longitude,
                    double altitude) {
    return crossingsFrom(utcMidnight(year, month, dayOfMonth), latitude, longitude, altitude);
}

std::optional<double> nextCrossing(double utcSeconds, double latitude, double longitude,
                                   double altitude, int maxDays) {
    // From the day before: far east, a date's morning falls on the UTC day before it.
    const double first = std::floor(utcSeconds / day) * day - day;
    // Index 0 is the day before and index 1 the UTC day of utcSeconds, so the last index, maxDays
    // + 1, is maxDays after it.
    for (int i = 0; i <= maxDays + 1; ++i) {
        const Crossings c = crossingsFrom(first + i * day, latitude, longitude, altitude);
        // Days ascend and rising comes before setting within one, so the first time later than
        // utcSeconds is the earliest.
        for (const auto& t : {c.rising, c.setting})
            if (t && *t > utcSeconds) return t;
    }
    return std::nullopt;
}

}  // namespace cruscotto::sun
