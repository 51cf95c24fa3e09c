/*
 * Shows one trip of the speedometer's book and lets a long press reset trip A. The speedometer
 * pushes the book to show, which copies the figures and rewrites the texts; nothing is polled. A
 * press only notes its time, and update acts once the hold is long enough. The reset goes through
 * the speedometer, which saves it and calls show again.
 */
#include "location/trip_meter.hpp"

#include <cmath>

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "location/speed_units.hpp"
#include "location/tachimetro.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void TripMeter::describe(Fields& f) {
    f("distanceMetres", distanceMetres);
    f("drivingSeconds", drivingSeconds);
    f("averageSpeedKmh", averageSpeedKmh);
    f("maxSpeedKmh", maxSpeedKmh);
    f("journey", journey);
    f("distanceText", distanceText);
    f("timeText", timeText);
    f("detailText", detailText);
    f("timeDelayThreshold", timeDelayThreshold);
}

void TripMeter::start() {
    // Either start order works: adding the meter shows the book at once, and the speedometer's own
    // start shows it again after reading the file.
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
            numbers::fixed(distanceMetres / u.metresPerUnit, "0.0") + std::string(u.distanceSuffix);
    if (timeText) {
        // Whole minutes, rounded down: 3725 s gives 62, shown as "1:02 h". The hours run on past
        // 24.
        const long long minutes = (long long)std::floor(drivingSeconds / 60);
        timeText->requireTextMesh().text =
            numbers::integer(minutes / 60) + ":" + numbers::fixed(int(minutes % 60), "00") + " h";
    }
    // "Ø 48   max 97 Km/h": the average over the time moving, and the top speed.
    if (detailText)
        setFittedText(detailText->requireTextMesh(),
                      "\u00d8 " + numbers::fixed(averageSpeedKmh * u.perKmh, "0") + "   max " +
                          numbers::fixed(maxSpeedKmh * u.perKmh, "0") + std::string(u.speedSuffix),
                      true);
}

void TripMeter::pressed() {
    held_ = true;
    heldSince_ = time();
}

void TripMeter::released() { held_ = false; }

void TripMeter::update() {
    // A release before the threshold clears held_, so a short press does nothing.
    if (!held_ || journey || time() - heldSince_ < timeDelayThreshold) return;
    // Cleared before the reset, so one hold resets once however long it lasts.
    held_ = false;
    log("VVV ::: TripMeter: trip A reset");
    if (DashboardController* sounds = DashboardController::getInstance()) sounds->PlaySound(2);
    scene().require("TACHIMETRO").component<Tachimetro>().resetTrip(false);
}

}  // namespace cruscotto
