#pragma once
// The config: values that are ours to choose (endpoints, keys, promoted apps, ...). app/ fills
// them from the config file; every field has its default here.
#include <string>
#include <vector>

namespace cruscotto {

// Limits of every HTTP request, so that no reply can keep a request pending for ever or make
// us hold an unbounded body.
struct HttpConfig {
    // Names the program and its version (app/ sets it); tile servers ask for it.
    std::string userAgent = "Cruscotto";
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;  // the whole request, redirects and body included
    long maxBodyBytes = 8 * 1024 * 1024;
    int maxRedirects = 3;
};

// Where location readings come from.
struct LocationConfig {
    enum class Source { gpsd, replay, fixed, none };  // none: no location at all
    Source source = Source::gpsd;
    // Whether the user allows location at all (the speedometer asks).
    bool enabledByUser = true;
    // gpsd, on this machine by default.
    std::string gpsdHost = "127.0.0.1";
    std::string gpsdPort = "2947";
    // Replay of an NMEA 0183 log or a GPX track; speed 1 is real time, 10 ten times faster.
    std::string replayFile;
    double replaySpeed = 1;
    bool replayLoop = true;
    // A fixed position, degrees.
    double fixedLatitude = 0;
    double fixedLongitude = 0;
};

// Where the map's pictures come from.
struct MapConfig {
    enum class Source { wms, xyz, mbtiles };
    Source source = Source::wms;
    // xyz: a URL with {z}, {x} and {y} in it, as tile servers publish them.
    std::string tileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    // mbtiles: the file.
    std::string mbtilesFile;
    // Shown with the map; an MBTiles file's own attribution wins over it.
    std::string attribution = "\u00a9 OpenStreetMap contributors";
};

// The cache folder: map replies and tiles, the last weather.
struct CacheConfig {
    long maxMegabytes = 200;
};

// The units the instruments show. Distances follow the speed: kilometres with km/h, miles with
// mph. What is stored (the odometer total in the settings file) stays in metres.
struct UnitsConfig {
    enum class Speed { kmh, mph };
    enum class Temperature { celsius, fahrenheit };
    Speed speed = Speed::kmh;
    Temperature temperature = Temperature::celsius;
};

// The dashboard's night look: by hand only (the night controls), or also from the sun, or from
// the light sensor.
struct LookConfig {
    enum class NightMode { manual, automatic, sensor };
    NightMode nightMode = NightMode::manual;
    // sensor: the night look once the light has stayed below nightBelowLux for lightHoldSeconds,
    // the day look once it has stayed above dayAboveLux as long.
    double nightBelowLux = 10;
    double dayAboveLux = 50;
    double lightHoldSeconds = 10;
    // The look for a reflector on the windscreen: black wherever glass would show a grey veil.
    bool hud = false;
};

// The screen: its brightness with the day and the night look, or with the light, and which way
// the picture is drawn.
struct DisplayConfig {
    // A /sys/class/backlight/NAME folder, "auto" (the first one there) or "none".
    std::string backlight = "auto";
    int dayBrightness = 100;   // percent
    int nightBrightness = 30;  // percent
    // A /sys/bus/iio/devices/iio:deviceN folder, "auto" (the first light sensor there) or "none".
    std::string lightSensor = "auto";
    // With a light sensor the brightness runs from nightBrightness at luxDark to dayBrightness at
    // luxBright, evenly on a logarithmic scale.
    double luxDark = 1;
    double luxBright = 1000;
    // horizontal: mirrored left to right, for a reflector on the windscreen (the window only).
    enum class Mirror { none, horizontal };
    Mirror mirror = Mirror::none;
};

// Trip B is a journey: it starts anew when the car sets off after standing this long.
struct TripsConfig {
    double journeyGapHours = 4;
};

// The drive log: a GPX file for each drive in the data folder's drives/. It is the user's
// location history, so it is kept only when asked for.
struct DriveLogConfig {
    bool enabled = false;
    long maxMegabytes = 100;  // the oldest drives go beyond it
};

struct AppConfig {
    // Advertising hook.
    std::string adsStoreId = "cruscotto-store";

    // A WMS 1.1.1 endpoint without a query; the map request's query is appended to it.
    std::string mapServiceUrl = "https://ows.terrestris.de/osm/service";
    MapConfig map;
    HttpConfig http;
    LocationConfig location;
    CacheConfig cache;
    UnitsConfig units;
    LookConfig look;
    DisplayConfig display;
    TripsConfig trips;
    DriveLogConfig driveLog;

    // Weather station: endpoints as scheme and host (the paths are fixed), and the weather
    // service's API key. There is no built-in key; the key is never logged or shown.
    std::string weatherIpEchoUrl = "http://checkip.dyndns.org";
    std::string weatherGeolocationUrl = "http://www.geoplugin.net";
    std::string weatherServiceUrl = openWeatherMapUrl;
    std::string weatherIconUrl = "https://openweathermap.org";
    std::string weatherApiKey;
    // Open-Meteo needs no key; it is asked at weatherServiceUrl too, whose default then becomes
    // its own (weatherServiceEndpoint()).
    enum class WeatherProvider { openWeatherMap, openMeteo };
    WeatherProvider weatherProvider = WeatherProvider::openWeatherMap;

    static constexpr const char* openWeatherMapUrl = "https://api.openweathermap.org";
    static constexpr const char* openMeteoUrl = "https://api.open-meteo.com";
    // The weather service the station asks.
    std::string weatherServiceEndpoint() const {
        if (weatherProvider == WeatherProvider::openMeteo && weatherServiceUrl == openWeatherMapUrl)
            return openMeteoUrl;
        return weatherServiceUrl;
    }

    // App launcher. The four promoted apps an unbound app button offers; their pictures are
    // the resources "AutoPubblicita/ico0" to "AutoPubblicita/ico3", in this order.
    std::vector<std::string> promotedApps = {"net.osmand.plus", "org.videolan.vlc",
                                             "de.danoeh.antennapod", "org.fdroid.fdroid"};
    // Whether the config file names the promoted apps. On a Linux desktop they are then the
    // desktop entries it names; otherwise the desktop's own apps that suit a car.
    bool promotedAppsNamed = false;
    // Opened when the package manager refuses to start an app.
    std::string fallbackWebPage = "https://f-droid.org/";
    // On a desktop: a plain Linux device without a package manager, instead of the emulated
    // Android device whose package manager lists the desktop's applications.
    bool bareDevice = false;
};

}  // namespace cruscotto
