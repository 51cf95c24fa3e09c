#pragma once
// The platform services a component can reach. app/ (or a test) chooses the backends; a
// service that is not there throws ServiceUnavailable when asked for.
#include <string_view>

#include "platform/android_bridge.hpp"
#include "platform/app_categories.hpp"
#include "platform/app_config.hpp"
#include "platform/audio.hpp"
#include "platform/backlight.hpp"
#include "platform/cache.hpp"
#include "platform/device_info.hpp"
#include "platform/errors.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"
#include "platform/json_reader.hpp"
#include "platform/light_sensor.hpp"
#include "platform/local_clock.hpp"
#include "platform/location_service.hpp"
#include "platform/log.hpp"
#include "platform/map_pictures.hpp"
#include "platform/media_players.hpp"
#include "platform/random_source.hpp"
#include "platform/resources.hpp"
#include "platform/screen.hpp"
#include "platform/storage.hpp"
#include "platform/track_files.hpp"
#include "platform/url_opener.hpp"

namespace cruscotto {

struct Services {
    Log* logOut = nullptr;
    LocalClock* clockIn = nullptr;
    DeviceInfo* deviceIn = nullptr;
    Screen* screenIn = nullptr;
    RandomSource* randomIn = nullptr;
    Resources* resourcesIn = nullptr;
    AudioOut* audioOut = nullptr;
    HttpClient* httpIn = nullptr;
    ImageDecoder* imagesIn = nullptr;
    const JsonReader* jsonIn = nullptr;
    UrlOpener* urlsOut = nullptr;
    LocationService* locationIn = nullptr;
    const AppConfig* configIn = nullptr;
    AndroidBridge* bridgeIn = nullptr;
    Storage* storageIn = nullptr;
    // Optional: without them nothing is kept between runs and the map is the WMS service's alone.
    Cache* cacheIn = nullptr;
    MapPictures* mapsIn = nullptr;
    // Optional: none where the screen's brightness is not ours to set.
    Backlight* backlightOut = nullptr;
    LightSensor* lightIn = nullptr;
    AppCategories* categoriesIn = nullptr;  // a Linux desktop's applications only
    // Optional: none where no media player can be seen.
    MediaPlayers* mediaIn = nullptr;
    // Optional: the drive log's folder; none keeps no drive log.
    TrackFiles* tracksOut = nullptr;

    Log& log() const { return need(logOut, "debug log"); }
    LocalClock& clock() const { return need(clockIn, "local clock"); }
    DeviceInfo& device() const { return need(deviceIn, "device facts"); }
    Screen& screen() const { return need(screenIn, "screen"); }
    RandomSource& random() const { return need(randomIn, "random source"); }
    Resources& resources() const { return need(resourcesIn, "resources"); }
    HttpClient& http() const { return need(httpIn, "HTTP client"); }
    ImageDecoder& images() const { return need(imagesIn, "image decoder"); }
    const JsonReader& json() const { return need(jsonIn, "JSON reader"); }
    UrlOpener& urls() const { return need(urlsOut, "URL opener"); }
    LocationService& location() const { return need(locationIn, "location service"); }
    const AppConfig& config() const { return need(configIn, "config"); }
    AndroidBridge& bridge() const { return need(bridgeIn, "Android bridge"); }
    Storage& storage() const { return need(storageIn, "persistent storage"); }
    AppCategories& categories() const { return need(categoriesIn, "app categories"); }

private:
    template <class T>
    static T& need(T* p, std::string_view what) {
        if (!p) throw ServiceUnavailable(std::string(what) + " not available");
        return *p;
    }
};

}  // namespace cruscotto
