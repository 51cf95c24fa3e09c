#include "location/location_startup.hpp"

#include "platform/number_format.hpp"
#include "platform/services.hpp"

namespace cruscotto::location {

namespace {
std::string locationLine(const LocationReading& r) {
    using numbers::general;
    return "Location: " + general(r.latitude) + " " + general(r.longitude) + " " +
           general(r.altitude) + " " + general(r.horizontalAccuracy) + " " + general(r.timestamp);
}
}  // namespace

Task runLocationStartup(Component& self, StartupVoice voice,
                        int& maxWait, std::function<void(const LocationReading&)> onStarted) {
    LocationService& service = self.platform().location();
    const bool map = voice == StartupVoice::mapTile;
    if (!map && !service.isEnabledByUser()) co_return;
    if (map) self.log("VVV::: STARTING GPS");
    service.start(1, 1);
    maxWait = 20;
    while (service.status() == LocationStatus::initializing && maxWait > 0) {
        if (map) self.log("VVV:::  Wait until service initializes");
        co_await seconds(1);
        --maxWait;
    }
    if (maxWait < 1) {
        self.log("Timed out");
        if (map) self.log("VVV::: Timed out = ");
        co_return;
    }
    if (service.status() == LocationStatus::failed) {
        self.log("Unable to determine device location");
        if (map) self.log("VVV::: Unable to determine device location");
        co_return;
    }
    const LocationReading r = service.lastReading();
    self.log(locationLine(r));
    if (map) {
        self.log("VVV::: GPS STARTED");
        self.log("VVV::: lat = " + numbers::general(r.latitude));
        self.log("VVV::: lon = " + numbers::general(r.longitude));
    }
    if (onStarted) onStarted(r);
}

}  // namespace cruscotto::location
