// Every key of the config file, one line each. Document a new key, with its default, in the
// README's "Configuration" section: a test checks that every key here is named there.
#include "app/config.hpp"

namespace cruscotto {

const std::vector<ConfigKey>& configKeys() {
    static const std::vector<ConfigKey> keys = {
        key("window.width", &WindowSettings::width).range(320, 16384),
        key("window.height", &WindowSettings::height).range(200, 16384),
        key("window.fullscreen", &WindowSettings::fullscreen),
        pathKey("paths.data", &PathSettings::data),
        pathKey("paths.assets", &PathSettings::assets),
        key("ads.store_id", &AppSettings::adsStoreId),
        key("launcher.promoted_apps", &AppSettings::promotedApps),
        key("launcher.fallback_web_page", &AppSettings::fallbackWebPage),
        key("launcher.bare_device", &AppSettings::bareDevice),
        key("map.service_url", &AppSettings::mapServiceUrl),
        // A millisecond at least: curl takes 0 ms as no time-out at all.
        key("http.connect_timeout_seconds", &HttpSettings::connectTimeoutSeconds)
            .between(0.001, 3600),
        key("http.total_timeout_seconds", &HttpSettings::totalTimeoutSeconds).between(0.001, 3600),
        key("http.max_body_bytes", &HttpSettings::maxBodyBytes).range(1024, 1LL << 30),
        key("http.max_redirects", &HttpSettings::maxRedirects).range(0, 20),
        choiceKey("location.source", &LocationSettings::source,
                  {{"gpsd", LocationSettings::Source::gpsd},
                   {"replay", LocationSettings::Source::replay},
                   {"fixed", LocationSettings::Source::fixed},
                   {"none", LocationSettings::Source::none}}),
        key("location.enabled", &LocationSettings::enabledByUser),
        key("location.gpsd_host", &LocationSettings::gpsdHost),
        portKey("location.gpsd_port", &LocationSettings::gpsdPort),
        pathKey("location.replay_file", &LocationSettings::replayFile),
        key("location.replay_speed", &LocationSettings::replaySpeed).above(0, 1000),
        key("location.replay_loop", &LocationSettings::replayLoop),
        key("location.fixed_latitude", &LocationSettings::fixedLatitude).between(-90, 90),
        key("location.fixed_longitude", &LocationSettings::fixedLongitude).between(-180, 180),
        key("weather.ip_echo_url", &AppSettings::weatherIpEchoUrl),
        key("weather.geolocation_url", &AppSettings::weatherGeolocationUrl),
        key("weather.service_url", &AppSettings::weatherServiceUrl),
        key("weather.icon_url", &AppSettings::weatherIconUrl),
        key("weather.api_key", &AppSettings::weatherApiKey)
            .fromEnvironment("CRUSCOTTO_WEATHER_KEY")
            .hidden(),
    };
    return keys;
}

}  // namespace cruscotto
