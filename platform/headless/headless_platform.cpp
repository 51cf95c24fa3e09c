/*
 * Hands out one Services record whose pointers lead into this object, so the platform must outlive
 * every user of that record.
 */
#include "platform/headless/headless_platform.hpp"

namespace cruscotto {

HeadlessPlatform::HeadlessPlatform(std::string assetsDir, unsigned seed)
    : random(seed), resources(std::move(assetsDir), decoder) {}

Services HeadlessPlatform::services() {
    Services s;
    s.logOut = &log;
    s.clockIn = &clock;
    s.deviceIn = &device;
    s.screenIn = &device;
    s.randomIn = &random;
    s.resourcesIn = &resources;
    s.audioOut = &audio;
    s.httpIn = &http;
    s.imagesIn = &decoder;
    s.jsonIn = &json;
    s.urlsOut = &urls;
    s.locationIn = &location;
    s.configIn = &config;
    s.bridgeIn = &bridge;
    s.storageIn = &storage;
    s.cacheIn = &cache;
    // The pointer is copied as it stands now, so a map source chosen after this call does not
    // reach the returned Services.
    s.mapsIn = maps;
    s.backlightOut = &backlight;
    s.categoriesIn = &packages;
    return s;
}

}  // namespace cruscotto
