#pragma once
// Trips A and B: what the odometer counted since each was reset, and for how long the car moved.
// A is reset by hand; B is a journey, reset when the car sets off after standing a long while.
// Kept in "trips.txt" in the data folder, whole, as the settings file is kept.
#include <optional>
#include <string>
#include <vector>

namespace cruscotto::location {

struct Trip {
    double distanceMetres = 0;
    // Time moving: a stretch slower than a walking pace (a departure measured over the stand
    // before it, the last metres before standing) adds its metres but not its time.
    double drivingSeconds = 0;
    float maxSpeedKmh = 0;
    float averageSpeedKmh() const {
        return drivingSeconds > 0 ? float(distanceMetres / drivingSeconds * 3.6) : 0;
    }
    friend bool operator==(const Trip&, const Trip&) = default;
};

class TripBook {
public:
    Trip a, b;
    // When the odometer last counted, in seconds since 1970 (UTC); 0 for never.
    double lastCountedUtc = 0;

    // Metres the odometer counted over seconds at kmh. now: the wall clock (UTC seconds) and
    // the run's own clock (seconds); B starts anew first when the car stood gapSeconds. Within
    // a run the run's clock tells how long it stood, so that a wall clock set in the meantime
    // (a car computer without a battery-backed clock) resets nothing. Whether B started anew.
    bool count(double metres, float seconds, float kmh, double nowUtc, double runSeconds,
               double gapSeconds);

    std::vector<std::string> toLines() const;
    // None when the lines are not a trips file as toLines writes it.
    static std::optional<TripBook> fromLines(const std::vector<std::string>& lines);

    static constexpr const char* fileName = "/trips.txt";
    // Below this (km/h) the car stands.
    static constexpr float walkingKmh = 3;

private:
    double lastCountedRun_ = -1;  // the run's clock at the latest count; -1: none this run
};

}  // namespace cruscotto::location
