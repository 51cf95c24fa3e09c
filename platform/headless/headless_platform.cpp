#include "platform/headless/headless_platform.hpp"

namespace cruscotto {

HeadlessPlatform::HeadlessPlatform(std::string assetsDir, unsigned seed)
    : random(seed), resources(std::move(assetsDir), decoder) {
    // The settings win over the cache and the drive log on a full disk.
    storage.setRoomMaker(
        [this](long long bytes) { return cacheFolder.makeRoom(bytes) || tracks.makeRoom(bytes); });
}

// The cache goes before the storage.
HeadlessPlatform::~HeadlessPlatform() { storage.setRoomMaker({}); }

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
    s.mapsIn = maps;
    s.backlightOut = &backlight;
    s.lightIn = &light;
    s.categoriesIn = &packages;
    s.mediaIn = &media;
    s.tracksOut = &tracks;
    return s;
}

}  // namespace cruscotto
