#pragma once
// The speedometer on "TACHIMETRO": turns successive location readings into steps (haversine
// distance, duration, speed, acceleration); an accepted step moves the needle and the speed
// text and advances the odometer, whose total the dashboard controller saves. Without a current
// fix it shows no speed ("---"), the needle goes back to zero and nothing is counted. Readings
// that carry their horizontal error make a step only once they leave it, and tell a standing
// car from a moving one (location/standstill.hpp). Km/h and km, or mph and miles on the dial
// face mphDial, as the config says. Trips A and B (location/trip_book.hpp) count what the
// odometer counts, whichever way it counts it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/task.hpp"
#include "location/location_startup.hpp"
#include "location/speed_units.hpp"
#include "location/standstill.hpp"
#include "location/trip_book.hpp"
#include "location/trip_file.hpp"

namespace cruscotto {

class TripMeter;

class Tachimetro : public location::LocationStartupInstrument {
public:
    static constexpr std::string_view kind = "Tachimetro";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    void CalcolaTachimetro();
    void updateLancetta(float speed);
    // Shows the total (metres) and hands it to the dashboard controller to be saved.
    void setKilometers(float kilometers);
    // Back to zero, shown and saved.
    void resetContaKilometri();
    // Longitude first. Stores the result in lastDistanceInMeters and logs it.
    float CalculateDistances(float lon1, float lat1, float lon2, float lat2);
    float distanceIMetersBetweenEarthCoordinates(float lat1, float lon1, float lat2, float lon2);
    float CalculateSpeed();
    float CalculateAcceleration();
    Task Overall();

    const location::TripBook& trips() const { return trips_; }
    // A trip meter shows its trip from now on, and again whenever the trips change.
    void addTripMeter(TripMeter& meter);
    // Trip A (journey false) or B from zero, shown and saved.
    void resetTrip(bool journey);

    float lonA = 0, latA = 0;
    // Double precision: a float's spacing at 200,000 km is 16 m, and would swallow short steps.
    double overallDistance = 0;
    float lastDistanceInMeters = 0;
    float timer = 0;
    float lastTimeInSeconds = 0;
    float speed = 0;
    float speed0 = 0;
    float acceleration = 0;
    // The dial face shown when the config asks for mph; none keeps the scene's face.
    TextureRef mphDial;

private:
    void writeOdometer();
    void save();
    location::SpeedUnits units();
    // No current fix: "---" and the needle easing back to the dial's zero.
    void showNoSpeed();
    void easeNeedle(float shown);
    SceneObject& found(SceneObject*& object, std::string_view name);

    void locationStarted(const LocationReading& reading) override;
    // The odometer counts metres covered over seconds at kmh; the trips count them too.
    void count(double metres, float seconds, float kmh);
    void tripsChanged();

    // A reading further from the reference than this speed could take it is a glitch (m/s).
    static constexpr float maxPlausibleSpeed = 100;
    bool isPlausible(const LocationReading& r);

    SceneObject* speedObject = nullptr;
    SceneObject* needleObject = nullptr;
    // The speed's text as last made, for the bits of the speed shown and the unit's suffix.
    std::string speedText;
    std::uint32_t speedTextFor = 0;
    std::string_view speedTextSuffix;
    bool speedTextKnown = false;

    bool firstTime = true;
    float maxAccelerationFilter = 10;
    float compassRotation = 0;
    float ignoredLon = 0, ignoredLat = 0;  // the latest reading ignored as a glitch
    // Readings with a known error: no step within it, and whether the car stands.
    // A quarter of the error after a departure: the first speed at walking pace comes sooner.
    location::Standstill standstill{0.25f};
    // The reference is where a step ended, not where the fix began or the car stood.
    bool referenceFromStep = false;
    // The duration of the step before the latest, for the acceleration between the two.
    float previousStepSeconds = 0;
    // What a step with a known error takes its acceleration over (see CalculateAcceleration).
    bool errorKnown = false;
    // The fix went since the last step: the next current reading is a new reference point.
    bool fixLost = false;
    // No speed to show until the next accepted step.
    bool speedUnknown = false;
    location::TripBook trips_;
    location::TripFile tripFile_;
    std::vector<TripMeter*> tripMeters_;
};

}  // namespace cruscotto
