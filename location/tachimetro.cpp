#include "location/tachimetro.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "location/location_math.hpp"
#include "location/trip_meter.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void Tachimetro::describe(Fields& f) {
    f("lonA", lonA);
    f("latA", latA);
    f("overallDistance", overallDistance);
    f("lastDistanceInMeters", lastDistanceInMeters);
    f("timer", timer);
    f("lastTimeInSeconds", lastTimeInSeconds);
    f("speed", speed);
    f("speed0", speed0);
    f("acceleration", acceleration);
    f("mphDial", mphDial);
    f.action("resetContaKilometri", [this] { resetContaKilometri(); });
}

void Tachimetro::start() {
    trips_ = tripFile_.read(*this);
    tripsChanged();
    LocationStartup(location::StartupVoice::speedometer);
    if (mphDial && services().config().units.speed == UnitsConfig::Speed::mph)
        object().requireRenderer().setTexture("_MainTex", mphDial);
    // In the configured unit from the first frame, before any total is restored.
    writeOdometer();
}

location::SpeedUnits Tachimetro::units() {
    return location::speedUnits(services().config().units.speed);
}

// The first reference point.
void Tachimetro::locationStarted(const LocationReading& r) {
    lonA = r.longitude;
    latA = r.latitude;
}

void Tachimetro::update() {
    CalcolaTachimetro();
    if (speedUnknown)
        showNoSpeed();
    else if (acceleration < maxAccelerationFilter)
        // Between steps no faster than the readings still allow: a car come to a stop within
        // the error slows on the dial too, instead of keeping its last step's speed.
        updateLancetta(std::min(speed, standstill.vouchedKmh()));
}

void Tachimetro::CalcolaTachimetro() {
    timer += deltaTime();
    LocationService& service = services().location();
    const LocationReading r = service.lastReading();
    // The last known position is where the car was: no step measures from or to it.
    if (!service.hasCurrentFix()) {
        fixLost = speedUnknown = true;
        return;
    }
    if (r.longitude == 0 && r.latitude == 0) return;
    if (fixLost) {
        // Measured from here on: the way through the gap is unknown, and a step over it would
        // give its length an invented duration.
        fixLost = false;
        referenceFromStep = false;
        lonA = r.longitude;
        latA = r.latitude;
        timer = 0;
        standstill.clear(r.latitude, r.longitude);
        return;
    }
    const bool noReference = lonA == 0 && latA == 0;
    const bool same = r.longitude == lonA && r.latitude == latA;
    const float error = r.horizontalAccuracy;
    // Not a step, and not the reference either: the way back from a glitch is no step.
    if (!noReference && !same && !isPlausible(r)) return;
    // The reference stays until a reading leaves its error, so that a slow drive adds up until
    // then, and counts then.
    if (!noReference && error > 0 &&
        standstill.holds(latA, lonA, r.latitude, r.longitude, error, timer)) {
        if (standstill.comesToStand()) {
            // The metres since the latest step end here, where the departure is measured from;
            // from a reference that no step brought, they are only the wander.
            if (referenceFromStep) {
                const float d = CalculateDistances(lonA, latA, r.longitude, r.latitude);
                count(d, timer, timer > 0 ? d / timer * 3.6f : 0);
                writeOdometer();
                save();
            }
            referenceFromStep = false;
            lonA = r.longitude;
            latA = r.latitude;
            speed = speed0 = acceleration = 0;
            speedUnknown = false;
        }
        return;
    }
    if (!noReference && !same) {
        errorKnown = error > 0;
        referenceFromStep = true;
        standstill.clear(r.latitude, r.longitude);
        const float d = CalculateDistances(lonA, latA, r.longitude, r.latitude);
        lastTimeInSeconds = timer;
        CalculateSpeed();
        CalculateAcceleration();
        previousStepSeconds = lastTimeInSeconds;
        timer = 0;
        speed0 = speed;
        if (acceleration < maxAccelerationFilter) {
            speedUnknown = false;
            // The step's distance counts once, here, so the text and the save include it.
            count(d, lastTimeInSeconds, speed);
            Overall();
            writeOdometer();
            save();
        }
    }
    lonA = r.longitude;
    latA = r.latitude;
}

// A receiver glitch jumps kilometres in a second; a road vehicle cannot. After a long gap
// (tunnel, no fix) the time is long too, so a real jump still counts.
bool Tachimetro::isPlausible(const LocationReading& r) {
    const float reach = distanceIMetersBetweenEarthCoordinates(latA, lonA, r.latitude, r.longitude);
    if (reach <= maxPlausibleSpeed * timer) return true;
    if (r.longitude != ignoredLon || r.latitude != ignoredLat) {
        ignoredLon = r.longitude;
        ignoredLat = r.latitude;
        log("VVV ::: reading ignored, " + numbers::general(reach) + " m away in " +
            numbers::general(timer) + " s");
    }
    return false;
}

// The digits show the true speed (up to what three digits hold); only the needle stops at the
// dial's end.
void Tachimetro::updateLancetta(float value) {
    const location::SpeedUnits u = units();
    const float shown = std::clamp(value * u.perKmh, 0.0f, 999.0f);
    // Made anew only for another speed or unit: the dial mostly shows the same one frame after
    // frame.
    if (!speedTextKnown || std::bit_cast<std::uint32_t>(shown) != speedTextFor ||
        u.speedSuffix != speedTextSuffix) {
        speedText = numbers::fixed(shown, "000") + std::string(u.speedSuffix);
        speedTextFor = std::bit_cast<std::uint32_t>(shown);
        speedTextSuffix = u.speedSuffix;
        speedTextKnown = true;
    }
    found(speedObject, "SPEED").requireTextMesh().text = speedText;
    easeNeedle(shown);
}

void Tachimetro::showNoSpeed() {
    found(speedObject, "SPEED").requireTextMesh().text = "---" + std::string(units().speedSuffix);
    easeNeedle(0);
}

// Objects stay, under their names, as long as the scene: each is looked up until found.
SceneObject& Tachimetro::found(SceneObject*& object, std::string_view name) {
    if (!object) object = &scene().require(name);
    return *object;
}

void Tachimetro::easeNeedle(float shown) {
    const float end = units().dialEnd;
    const float v = std::clamp(shown, 0.0f, end);
    const float target = v * (-260.0f) / end + 230.0f;
    compassRotation += (target - compassRotation) * 0.1f;
    const Vec3 own = object().eulerAngles();
    found(needleObject, "TACHIMETRO_LANCETTA").setLocalEulerAngles({own.x, compassRotation, own.z});
}

void Tachimetro::setKilometers(float kilometers) {
    overallDistance = kilometers;
    writeOdometer();
    save();
}

void Tachimetro::resetContaKilometri() {
    log("VVV::: resetContaKilometri");
    overallDistance = 0;
    lastDistanceInMeters = 0;
    writeOdometer();
    // Stored too, or the next start would bring the old total back.
    save();
}

float Tachimetro::CalculateDistances(float lon1, float lat1, float lon2, float lat2) {
    lastDistanceInMeters = distanceIMetersBetweenEarthCoordinates(lat1, lon1, lat2, lon2);
    log("VVV ::: lastDistanceInMeters = " + numbers::general(lastDistanceInMeters));
    return lastDistanceInMeters;
}

float Tachimetro::distanceIMetersBetweenEarthCoordinates(float lat1, float lon1, float lat2,
                                                         float lon2) {
    return location::haversineMetres(lat1, lon1, lat2, lon2);
}

float Tachimetro::CalculateSpeed() {
    speed = lastDistanceInMeters / lastTimeInSeconds * 3.6f;
    log("VVV ::: CalculateSpeed = " + numbers::general(speed));
    return speed;
}

// Step speeds are averages over their steps. Without an error every reading is a step and steps
// are alike; with one, a step ends where a reading leaves the error, so a step that spans a stop
// can last a minute and the next one two seconds: the speeds then lie half of each step apart.
float Tachimetro::CalculateAcceleration() {
    const float over =
        errorKnown ? (previousStepSeconds + lastTimeInSeconds) / 2 : lastTimeInSeconds;
    acceleration = (speed - speed0) / over;
    log("VVV ::: acceleration = " + numbers::general(acceleration));
    return acceleration;
}

// Every accepted step begins it. The sampling has counted the step once already, and a total
// keeps counting past 9999.99 m: all that is left is to note that the run's first step was taken.
Task Tachimetro::Overall() {
    firstTime = false;
    co_return;
}

void Tachimetro::count(double metres, float seconds, float kmh) {
    overallDistance += metres;
    const double gap = services().config().trips.journeyGapHours * 3600;
    trips_.count(metres, seconds, kmh, double(utcSeconds(services().clock().now())), time(), gap);
    tripFile_.save(*this, trips_);
    tripsChanged();
}

void Tachimetro::addTripMeter(TripMeter& meter) {
    tripMeters_.push_back(&meter);
    meter.show(trips_);
}

void Tachimetro::resetTrip(bool journey) {
    (journey ? trips_.b : trips_.a) = location::Trip{};
    tripFile_.save(*this, trips_);
    tripsChanged();
}

void Tachimetro::tripsChanged() {
    for (TripMeter* m : tripMeters_) m->show(trips_);
}

void Tachimetro::writeOdometer() {
    const location::SpeedUnits u = units();
    scene().require("KILOMETRI").requireTextMesh().text =
        numbers::fixed(overallDistance / u.metresPerUnit, "0000.00") +
        std::string(u.distanceSuffix);
}

void Tachimetro::save() {
    // The settings file keeps seven digits, as a float holds them.
    DashboardController::requireInstance().SaveKilometers(float(overallDistance));
}

}  // namespace cruscotto
