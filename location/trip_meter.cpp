#include "location/trip_meter.hpp"

#include <cmath>

#include "core/camera_animator.hpp"
#include "engine/number_format.hpp"
#include "engine/scene.hpp"
#include "location/speed_units.hpp"
#include "location/tachimetro.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void TripMeter::describe(Fields& f) {
    f("distanceMetres", distanceMetres);
    f("drivingSeconds", drivingSeconds);
    f("averageSpeedKmh", averageSpeedKmh);
    f("maxSpeedKmh", maxSpeedKmh);
    f("journey", journey);
    f("distanceText", distanceText);
    f("detailText", detailText);
    f("timeDelayThreshold", timeDelayThreshold);
}

void TripMeter::start() {
    scene().require("TACHIMETRO").component<Tachimetro>().addTripMeter(*this);
}

void TripMeter::show(const location::TripBook& trips) {
    const location::Trip& t = journey ? trips.b : trips.a;
    distanceMetres = t.distanceMetres;
    drivingSeconds = t.drivingSeconds;
    averageSpeedKmh = t.averageSpeedKmh();
    maxSpeedKmh = t.maxSpeedKmh;
    const location::SpeedUnits u = location::speedUnits(services().config().units.speed);
    if (distanceText)
        distanceText->requireTextMesh().text =
            std::string(journey ? "B " : "A ") +
            numbers::fixed(distanceMetres / u.metresPerUnit, "0000.0") +
            std::string(u.distanceSuffix);
    if (detailText) {
        const long long minutes = (long long)std::floor(drivingSeconds / 60);
        const std::string speed(u.speedSuffix);
        detailText->requireTextMesh().text =
            numbers::integer(minutes / 60) + ":" + numbers::fixed(int(minutes % 60), "00") +
            " h   " + numbers::fixed(averageSpeedKmh * u.perKmh, "0") + speed + " avg   " +
            numbers::fixed(maxSpeedKmh * u.perKmh, "0") + speed + " max";
    }
}

void TripMeter::pressed() {
    held_ = true;
    heldSince_ = time();
}

void TripMeter::released() { held_ = false; }

void TripMeter::update() {
    if (!held_ || journey || time() - heldSince_ < timeDelayThreshold) return;
    held_ = false;
    log("VVV ::: TripMeter: trip A reset");
    if (CameraAnimator* sounds = CameraAnimator::getInstance()) sounds->PlaySound(2);
    scene().require("TACHIMETRO").component<Tachimetro>().resetTrip(false);
}

}  // namespace cruscotto
