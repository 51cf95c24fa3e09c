#include "location/tachimetro.hpp"

#include "core/camera_animator.hpp"
#include "engine/number_format.hpp"
#include "engine/scene.hpp"
#include "location/location_math.hpp"
#include "platform/services.hpp"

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
    f.action("resetContaKilometri", [this] { resetContaKilometri(); });
}

void Tachimetro::start() { LocationStartup(location::StartupVoice::speedometer); }

// The first reference point.
void Tachimetro::locationStarted(const LocationReading& r) {
    lonA = r.longitude;
    latA = r.latitude;
}

void Tachimetro::update() {
    CalcolaTachimetro();
    if (acceleration < maxAccelerationFilter) updateLancetta(speed);
}

void Tachimetro::CalcolaTachimetro() {
    timer += deltaTime();
    const LocationReading r = services().location().lastReading();
    if (r.longitude == 0 && r.latitude == 0) return;
    const bool noReference = lonA == 0 && latA == 0;
    const bool same = r.longitude == lonA && r.latitude == latA;
    if (!noReference && !same) {
        // Not a step, and not the reference either: the way back from a glitch is no step.
        if (!isPlausible(r)) return;
        const float d = CalculateDistances(lonA, latA, r.longitude, r.latitude);
        lastTimeInSeconds = timer;
        CalculateSpeed();
        CalculateAcceleration();
        timer = 0;
        speed0 = speed;
        if (acceleration < maxAccelerationFilter) {
            // The step's distance counts once, here, so the text and the save include it.
            overallDistance += d;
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

void Tachimetro::updateLancetta(float value) {
    const float v = value < 0 ? 0.0f : (value > 130 ? 130.0f : value);
    scene().require("SPEED").requireTextMesh().text = numbers::fixed(v, "000") + " Km/h";
    const float target = v * (-260.0f) / 130.0f + 230.0f;
    compassRotation += (target - compassRotation) * 0.1f;
    const Vec3 own = object().eulerAngles();
    scene().require("TACHIMETRO_LANCETTA").setLocalEulerAngles({own.x, compassRotation, own.z});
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

float Tachimetro::CalculateAcceleration() {
    acceleration = (speed - speed0) / lastTimeInSeconds;
    log("VVV ::: acceleration = " + numbers::general(acceleration));
    return acceleration;
}

// Every accepted step begins it. It used to add the step's distance a second time and wipe
// totals above 9999.99 m two seconds into the run; the sampling now counts each step once and
// a total keeps counting, so all that is left is to note that the run's first step was taken.
Task Tachimetro::Overall() {
    firstTime = false;
    co_return;
}

void Tachimetro::writeOdometer() {
    scene().require("KILOMETRI").requireTextMesh().text =
        numbers::fixed(overallDistance / 1000, "0000.00") + " Km";
}

void Tachimetro::save() {
    CameraAnimator* controller = CameraAnimator::getInstance();
    if (!controller) throw MissingComponent("no dashboard controller (CameraAnimator) to save to");
    // The settings file keeps seven digits, as a float holds them.
    controller->SaveKilometers(float(overallDistance));
}

}  // namespace cruscotto
