// Every key of the config file, one line each. Document a new key, with its default, in the
// README's "Configuration" section: a test checks that every key here is named there.
#include "app/config.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "text/utf8.hpp"

namespace cruscotto {

namespace {
// Remembers that the file named them: a Linux desktop then offers these instead of its own.
ConfigKey promotedAppsKey() {
    // Built as an ordinary list key first, then its store function is wrapped, so type check and
    // display stay those of the other lists. The flag is set even when the file gives an empty
    // list, which keeps "none wanted" apart from "not mentioned".
    ConfigKey k = key("launcher.promoted_apps", &AppConfig::promotedApps);
    // The capture copies the old function before k.store is overwritten. Calling k.store from
    // inside instead would no longer reach the function that writes the list.
    k.store = [store = k.store](Config& c, const ConfigKey::Value& v) {
        store(c, v);
        c.app.promotedAppsNamed = true;
    };
    return k;
}

// Drawn under the map in one line: control characters would be boxes, a long one runs across the
// screen over the buttons.
std::string attributionFault(const std::string& text) {
    // Decoded first so that the limit counts characters and not bytes: 200 times "é" is 400 bytes
    // and still accepted, while 201 plain letters are refused.
    const std::u32string characters = utf8::decode(text);
    if (characters.size() > 200) return "at most 200 characters";
    // The same ranges that showText escapes: below 0x20, DEL, and 0x80 to 0x9f. They must be
    // tested on code points, since the bytes of ordinary letters fall in the last range: "É" is C3
    // 89 in UTF-8. A line break or a tab is refused as well.
    for (char32_t c : characters)
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) return "no control characters";
    return {};
}

// "" is no folder: it named the root's /max_brightness.
std::string backlightFault(const std::string& folder) {
    // Judges only whether the text is empty. "auto", "none" and a folder that does not exist all
    // pass here; makeBacklight tells the first two apart from a folder when the backlight is
    // created.
    return folder.empty() ? "expected a /sys/class/backlight folder, \"auto\" or \"none\"" : "";
}

// "" is no folder either.
std::string lightSensorFault(const std::string& folder) {
    // The text returned is only the reason: parse puts the source and the name
    // display.light_sensor in front of it. As the key has no onlyWith, the rule is asked on every
    // parse that got this far without an error.
    return folder.empty() ? "expected a /sys/bus/iio/devices folder, \"auto\" or \"none\"" : "";
}

// A key that must lie above another: the two ends of a scale.
ConfigKey aboveKey(ConfigKey k, std::function<bool(const Config&)> holds, std::string reason) {
    // The test gets the whole Config, as it compares two members, and parse asks it once both are
    // stored. With both ends at 50, look.day_above_lux passes (>=) but display.lux_bright is
    // refused (>). The fault names the upper key even when the file sets only the lower one, for
    // example a display.lux_dark above the default upper end. This replaces a fault function the
    // key already had, so a key from checkedKey would lose its rule; range and onlyWith settings
    // are kept.
    k.fault = [holds, reason](const Config& c) { return holds(c) ? std::string() : reason; };
    return k;
}

// Each provider has its own built-in service: the one asked is what is shown.
ConfigKey weatherServiceKey() {
    ConfigKey k = key("weather.service_url", &AppConfig::weatherServiceUrl);
    // Only the display changes; store still writes weatherServiceUrl as the file gives it. Since
    // the shown text can depend on the provider, checkConfig copies the provider into its defaults
    // before comparing, or a mere change of provider would mark this key as set.
    k.show = [](const Config& c) { return configdetail::showText(c.app.weatherServiceEndpoint()); };
    return k;
}
}  // namespace

// The table is built on the first call and shared afterwards; C++ makes the initialisation of a
// local static happen once even with several threads. ConfigLoader holds its own copy, so a test
// can pass a shorter list instead.
const std::vector<ConfigKey>& configKeys() {
    // The order here is the order of the lines checkConfig prints and the order in which parse
    // asks the fault functions. Names must be unique, because parse takes the last match, and no
    // key may also be the section of another, because the key wins and its subkeys are never
    // reached. The name and words given to onlyWith must match a choice key exactly: a misspelt
    // name leaves the key always in use, a misspelt word never matches. A range on an int key
    // replaces the full int range set by key, so it must stay within it.
    static const std::vector<ConfigKey> keys = {
        key("window.width", &WindowConfig::width).range(320, 16384),
        key("window.height", &WindowConfig::height).range(200, 16384),
        key("window.fullscreen", &WindowConfig::fullscreen),
        choiceKey("window.gl", &WindowConfig::gl,
                  {{"auto", WindowConfig::Gl::automatic},
                   {"desktop", WindowConfig::Gl::desktop},
                   {"es", WindowConfig::Gl::es}}),
        pathKey("paths.data", &PathConfig::data),
        pathKey("paths.assets", &PathConfig::assets),
        pathKey("paths.cache", &PathConfig::cache),
        key("cache.max_megabytes", &CacheConfig::maxMegabytes).range(1, 1000000),
        choiceKey("log.level", &LogConfig::level,
                  {{"debug", LogLevel::debug},
                   {"warning", LogLevel::warning},
                   {"error", LogLevel::error}}),
        key("ads.store_id", &AppConfig::adsStoreId),
        promotedAppsKey(),
        key("launcher.fallback_web_page", &AppConfig::fallbackWebPage),
        key("launcher.bare_device", &AppConfig::bareDevice),
        key("map.service_url", &AppConfig::mapServiceUrl).onlyWith("map.source", {"wms"}),
        choiceKey("map.source", &MapConfig::source,
                  {{"wms", MapConfig::Source::wms},
                   {"xyz", MapConfig::Source::xyz},
                   {"mbtiles", MapConfig::Source::mbtiles}}),
        // What the tile source would refuse, so that it is refused before the map starts.
        checkedKey("map.tile_url", &MapConfig::tileUrl, XyzTiles::fault)
            .onlyWith("map.source", {"xyz"}),
        pathKey("map.mbtiles_file", &MapConfig::mbtilesFile).onlyWith("map.source", {"mbtiles"}),
        checkedKey("map.attribution", &MapConfig::attribution, attributionFault),
        // A millisecond at least: curl takes 0 ms as no time-out at all.
        key("http.connect_timeout_seconds", &HttpConfig::connectTimeoutSeconds)
            .between(0.001, 3600),
        key("http.total_timeout_seconds", &HttpConfig::totalTimeoutSeconds).between(0.001, 3600),
        key("http.max_body_bytes", &HttpConfig::maxBodyBytes).range(1024, 1LL << 30),
        key("http.max_redirects", &HttpConfig::maxRedirects).range(0, 20),
        choiceKey("location.source", &LocationConfig::source,
                  {{"gpsd", LocationConfig::Source::gpsd},
                   {"replay", LocationConfig::Source::replay},
                   {"fixed", LocationConfig::Source::fixed},
                   {"none", LocationConfig::Source::none}}),
        key("location.enabled", &LocationConfig::enabledByUser),
        key("location.gpsd_host", &LocationConfig::gpsdHost).onlyWith("location.source", {"gpsd"}),
        portKey("location.gpsd_port", &LocationConfig::gpsdPort)
            .onlyWith("location.source", {"gpsd"}),
        pathKey("location.replay_file", &LocationConfig::replayFile)
            .onlyWith("location.source", {"replay"}),
        key("location.replay_speed", &LocationConfig::replaySpeed)
            .above(0, 1000)
            .onlyWith("location.source", {"replay"}),
        key("location.replay_loop", &LocationConfig::replayLoop)
            .onlyWith("location.source", {"replay"}),
        key("location.fixed_latitude", &LocationConfig::fixedLatitude)
            .between(-90, 90)
            .onlyWith("location.source", {"fixed"}),
        key("location.fixed_longitude", &LocationConfig::fixedLongitude)
            .between(-180, 180)
            .onlyWith("location.source", {"fixed"}),
        choiceKey("units.speed", &UnitsConfig::speed,
                  {{"km/h", UnitsConfig::Speed::kmh}, {"mph", UnitsConfig::Speed::mph}}),
        choiceKey("units.temperature", &UnitsConfig::temperature,
                  {{"C", UnitsConfig::Temperature::celsius},
                   {"F", UnitsConfig::Temperature::fahrenheit}}),
        choiceKey("look.night_mode", &LookConfig::nightMode,
                  {{"manual", LookConfig::NightMode::manual},
                   {"auto", LookConfig::NightMode::automatic},
                   {"sensor", LookConfig::NightMode::sensor}}),
        key("look.night_below_lux", &LookConfig::nightBelowLux)
            .between(0, 1e6)
            .onlyWith("look.night_mode", {"sensor"}),
        aboveKey(
            key("look.day_above_lux", &LookConfig::dayAboveLux)
                .between(0, 1e6)
                .onlyWith("look.night_mode", {"sensor"}),
            [](const Config& c) { return c.app.look.dayAboveLux >= c.app.look.nightBelowLux; },
            "must not lie below look.night_below_lux"),
        key("look.light_hold_seconds", &LookConfig::lightHoldSeconds)
            .between(0, 3600)
            .onlyWith("look.night_mode", {"sensor"}),
        key("look.hud", &LookConfig::hud),
        checkedKey("display.backlight", &DisplayConfig::backlight, backlightFault),
        // Not 0: some panels go dark altogether at 0.
        key("display.day_brightness", &DisplayConfig::dayBrightness).range(1, 100),
        key("display.night_brightness", &DisplayConfig::nightBrightness).range(1, 100),
        checkedKey("display.light_sensor", &DisplayConfig::lightSensor, lightSensorFault),
        key("display.lux_dark", &DisplayConfig::luxDark).above(0, 1e6),
        aboveKey(
            key("display.lux_bright", &DisplayConfig::luxBright).above(0, 1e6),
            [](const Config& c) { return c.app.display.luxBright > c.app.display.luxDark; },
            "must lie above display.lux_dark"),
        choiceKey("display.mirror", &DisplayConfig::mirror,
                  {{"none", DisplayConfig::Mirror::none},
                   {"horizontal", DisplayConfig::Mirror::horizontal}}),
        key("trips.journey_gap_hours", &TripsConfig::journeyGapHours).between(0.01, 24 * 365),
        key("drive_log.enabled", &DriveLogConfig::enabled),
        key("drive_log.max_megabytes", &DriveLogConfig::maxMegabytes).range(1, 1000000),
        key("weather.ip_echo_url", &AppConfig::weatherIpEchoUrl),
        key("weather.geolocation_url", &AppConfig::weatherGeolocationUrl),
        weatherServiceKey(),
        key("weather.icon_url", &AppConfig::weatherIconUrl)
            .onlyWith("weather.provider", {"openweathermap"}),
        choiceKey("weather.provider", &AppConfig::weatherProvider,
                  {{"openweathermap", AppConfig::WeatherProvider::openWeatherMap},
                   {"open-meteo", AppConfig::WeatherProvider::openMeteo}}),
        key("weather.api_key", &AppConfig::weatherApiKey)
            .fromEnvironment("CRUSCOTTO_WEATHER_KEY")
            .hidden()
            .onlyWith("weather.provider", {"openweathermap"}),
    };
    return keys;
}

}  // namespace cruscotto
