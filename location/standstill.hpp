#pragma once
// Standing or driving, for readings that carry their horizontal error. A reading that stays
// within the error of the reference is no evidence of motion, so it makes no step; but it still
// bounds the speed since the step (the distance it shows plus the error, over the time it took),
// and once that bound falls below a walking pace the car stands. A receiver's error drifts
// slowly, so readings that for ten seconds stay closer together than a walking pace would take
// them say the same sooner. Where the car stands is the mean of its readings from then on: one
// reading wanders by up to the error, their mean much less, so a departure is a reading that
// leaves the error around the mean. The departure is a step of its own, measured over the whole
// stand and so of no speed; the step after it may need only part of the error, so that a car
// moving off at walking pace shows its speed sooner.
#include <array>

namespace cruscotto::location {

class Standstill {
public:
    // The share of the error that the step after a departure needs.
    explicit Standstill(float afterDeparture = 1) : afterDeparture_(afterDeparture) {}

    // Below this speed bound (km/h) the car stands.
    static constexpr float standingBelowKmh = 3;
    // Readings this long (seconds) that stay closer together than that speed takes them: it stands.
    static constexpr float stillSeconds = 10;
    // A step lasts at least this long (seconds): over a single second of fixes their scatter is
    // a sizeable part of a town speed.
    static constexpr float shortestStepSeconds = 2;

    // Whether a reading with this error, `seconds` after the latest step, is no step away from
    // the reference: within the error of it or, standing, of the place where the car stands. A
    // reading seen before tells nothing new.
    bool holds(float refLat, float refLon, float lat, float lon, float error, float seconds);
    // After holds: whether the car has just come to stand.
    bool comesToStand();
    // The highest speed (km/h) the readings since the latest step allow: infinite before one
    // has come, 0 standing.
    float vouchedKmh() const;
    bool standing() const { return standing_; }
    // A step was taken, or the reference set anew, at this reading: nothing seen since.
    void clear(float lat, float lon);

private:
    bool staysStill() const;
    void startPlace(float lat, float lon);
    void addToPlace(float lat, float lon);

    float lastLat_ = 0, lastLon_ = 0;
    bool lastHeld_ = true;
    float afterDeparture_;
    bool departing_ = false;  // the latest step left a stand
    bool bounded_ = false;
    float vouched_ = 0;  // km/h
    bool standing_ = false;
    // The readings since the latest step, the newest last: where and when.
    struct Seen {
        float lat, lon, seconds;
    };
    std::array<Seen, 16> recent_{};
    int recentCount_ = 0;
    // The place: the mean of the readings while standing, kept as offsets from the first.
    double originLat_ = 0, originLon_ = 0;
    double sumLat_ = 0, sumLon_ = 0;
    int count_ = 0;
};

}  // namespace cruscotto::location
