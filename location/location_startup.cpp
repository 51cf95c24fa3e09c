/*
 * Asks the location service to start and waits in a coroutine, a second at a time, until it leaves
 * initializing or the count in maxWait runs out. A timeout or a failure is logged and ends the
 * task; otherwise the reading goes to the log and then to locationStarted().
 */
#include "location/location_startup.hpp"

#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto::location {

namespace {
std::string locationLine(const LocationReading& r) {
    using numbers::general;
    return "Location: " + general(r.latitude) + " " + general(r.longitude) + " " +
           general(r.altitude) + " " + general(r.horizontalAccuracy) + " " + general(r.timestamp);
}
}  // namespace

Task LocationStartupInstrument::LocationStartup(StartupVoice voice) {
    LocationService& service = services().location();
    const bool map = voice == StartupVoice::mapTile;
    // Only the speedometer heeds the user's switch; the map tile asks for a start regardless.
    if (!map && !service.isEnabledByUser()) co_return;
    if (map) log("VVV::: STARTING GPS");
    service.start(1, 1);
    maxWait = 20;
    while (service.status() == LocationStatus::initializing && maxWait > 0) {
        if (map) log("VVV:::  Wait until service initializes");
        co_await seconds(1);
        --maxWait;
    }
    // The count alone decides: a service that gets ready during the twentieth wait still counts as
    // timed out.
    if (maxWait < 1) {
        log("Timed out");
        if (map) log("VVV::: Timed out = ");
        co_return;
    }
    if (service.status() == LocationStatus::failed) {
        log("Unable to determine device location");
        if (map) log("VVV::: Unable to determine device location");
        co_return;
    }
    const LocationReading r = service.lastReading();
    log(locationLine(r));
    if (map) {
        log("VVV::: GPS STARTED");
        log("VVV::: lat = " + numbers::general(r.latitude));
        log("VVV::: lon = " + numbers::general(r.longitude));
    }
    locationStarted(r);
}

}  // namespace cruscotto::location
