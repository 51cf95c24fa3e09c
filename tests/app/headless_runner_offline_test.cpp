// The runner offline: its cache folder between runs, XYZ tiles answered by `http tile`, the
// weather from Open-Meteo answered by `http weather`, and the weather station's first seconds
// with and without a network.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/headless_runner.hpp"
#include "tests/app/played_script.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Gives the texture name in the last MapArea print, or an empty string if there was none. The five
// characters skipped are " tex=", and the name ends at the next space.
std::string mapShown(const PlayedScript& p) {
    auto prints = p.matching("print MapArea ");
    if (prints.empty()) return "";
    const std::string& l = prints.back();
    const size_t at = l.find(" tex=");
    return l.substr(at + 5, l.find(' ', at + 5) - at - 5);
}

// Runs the same drive three times: answered, then offline with the same cache folder, then offline
// without it. Only the folder carries anything from one run to the next.
TEST(HeadlessRunnerOffline, AMapReplyIsShownAgainInALaterRunWithNoNetwork) {
    TempDir dir("cruscotto-runner-offline"), cache("cruscotto-runner-cache");
    writeBytes(dir.file("map.png"), solidPng(512, 512, 0x336699ff));
    HeadlessOptions options = defaultSceneOptions();
    options.config.mapServiceUrl = "http://maps.test/osm/service";
    options.cacheDir = cache.path;
    const std::string drive = "location-status running\nlocation 42.5 12.5\n";
    PlayedScript first = playScript(
        drive + "http map " + dir.file("map.png") + "\nframe 3\nprint MapArea\n", options);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(mapShown(first), "map");

    // There is no http map line this time, so the fetch fails. The location is the same as before,
    // so the view asks for the map that the first run kept.
    PlayedScript offline = playScript(drive + "frame 3\nprint MapArea\n", options);
    ASSERT_EQ(offline.status, 0) << offline.err;
    EXPECT_TRUE(offline.has("log: WWW error: offline"));
    EXPECT_EQ(mapShown(offline), "map") << "the kept reply";

    // Without the folder (a fresh one each run, the runner's default) there is nothing to show.
    options.cacheDir.clear();
    // This control run shows that the map above came from the folder: the location is the same and
    // the network still missing, yet the idle picture stays.
    PlayedScript fresh = playScript(drive + "frame 3\nprint MapArea\n", options);
    EXPECT_EQ(mapShown(fresh), "ui/map_idle");
}

// With tiles as the source, the map must be put together from tile requests alone, each sent once.
TEST(HeadlessRunnerOffline, XyzTilesAreAnsweredByTheTileService) {
    TempDir dir("cruscotto-runner-tiles");
    writeBytes(dir.file("tile.png"), solidPng(256, 256, 0x336699ff));
    HeadlessOptions options = defaultSceneOptions();
    options.config.map.source = MapConfig::Source::xyz;
    options.config.map.tileUrl = "http://tiles.test/osm/{z}/{x}/{y}.png";
    PlayedScript p = playScript("location-status running\nlocation 42.5 12.5\nhttp tile " +
                                    dir.file("tile.png") + "\nframe 10\nprint MapArea\n",
                                options);
    ASSERT_EQ(p.status, 0) << p.err;
    const auto gets = p.matching("get: http://tiles.test/osm/18/");
    // The range runs from a block of two by two tiles to one of three by three, as the number
    // needed depends on where the position falls within its tile.
    EXPECT_GE(gets.size(), 4u);
    EXPECT_LE(gets.size(), 9u);
    // A set drops repeated lines, so equal sizes mean that no request line occurs twice.
    EXPECT_EQ(std::set<std::string>(gets.begin(), gets.end()).size(), gets.size())
        << "no tile asked for twice";
    EXPECT_TRUE(p.matching("get: http://maps.test").empty());
    EXPECT_TRUE(p.matching("get: https://ows.terrestris.de").empty()) << "no GetMap with tiles";
    EXPECT_EQ(mapShown(p), "map");
    EXPECT_TRUE(p.matching("log: map tiles").empty());
}

// A 200 KB tile URL was logged whole with every failed fetch: log lines quote about 300 bytes.
TEST(HeadlessRunnerOffline, ALongTileUrlIsQuotedShortInTheLog) {
    const std::string longPath(200000, 'a');
    // The first pattern is complete, so its tiles are asked for and fail; the second has no {y}
    // and cannot name a tile. Both ways of failing quote the URL in the log.
    for (const std::string& url : {"http://tiles.test/" + longPath + "/{z}/{x}/{y}.png",
                                   "http://tiles.test/" + longPath + "/{z}/{x}.png"}) {
        HeadlessOptions options = defaultSceneOptions();
        options.config.map.source = MapConfig::Source::xyz;
        options.config.map.tileUrl = url;
        PlayedScript p =
            playScript("location-status running\nlocation 42.5 12.5\nframe 10\n", options);
        ASSERT_EQ(p.status, 0) << p.err;
        const auto lines = p.matching("log: map");
        ASSERT_FALSE(lines.empty()) << "the fetch that fails, or the URL that cannot serve";
        for (const auto& line : lines) {
            // A failing check prints only the first 100 characters, so that the test's own message
            // does not repeat the long URL.
            EXPECT_LT(line.size(), 500u) << line.substr(0, 100);
            // The shortened quote ends with the full length. The first pattern has 18 + 200000 +
            // 16 = 200034 characters and the second 200030, so the number starts with 2000 for
            // either.
            EXPECT_NE(line.find("... (2000"), std::string::npos) << line.substr(0, 100);
        }
    }
}

// Parked with the tile server down at start: its clock is the script's, and a minute of it
// after the failure the view's tiles are asked for again.
TEST(HeadlessRunnerOffline, ParkedTheTilesThatFailedAreAskedAgainAMinuteLater) {
    TempDir dir("cruscotto-runner-retry");
    writeBytes(dir.file("tile.png"), solidPng(256, 256, 0x336699ff));
    HeadlessOptions options = defaultSceneOptions();
    options.config.map.source = MapConfig::Source::xyz;
    options.config.map.tileUrl = "http://tiles.test/osm/{z}/{x}/{y}.png";
    // At one second per frame the first print comes at 55 s, before the minute is over. The tile
    // answer is set only then, and the 30 further frames reach 85 s, past the time of the retry.
    PlayedScript p = playScript(
        "location-status running\nlocation 42.5 12.5\ndt 1\nframe 55\n"
        "print MapArea\nhttp tile " +
            dir.file("tile.png") + "\nframe 30\nprint MapArea\n",
        options);
    ASSERT_EQ(p.status, 0) << p.err;
    const auto prints = p.matching("print MapArea ");
    ASSERT_EQ(prints.size(), 2u);
    // Finds the index of the first line equal to the given one. The first MapArea print serves as
    // a time mark that parts the early requests from the later ones.
    auto at = [&](const std::string& line) {
        return std::find(p.lines.begin(), p.lines.end(), line) - p.lines.begin();
    };
    std::map<std::string, int> asked, before;
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].starts_with("get: http://tiles.test/")) {
            ++asked[p.lines[i]];
            if (long(i) < at(prints[0])) ++before[p.lines[i]];
        }
    ASSERT_GE(asked.size(), 4u);
    for (auto& [url, n] : asked) {
        // Indexing the map gives 0 for a URL first asked for after the mark, so a view that
        // changed in between fails here.
        EXPECT_EQ(before[url], 1) << url << ": once in the first minute";
        // The count covers the whole run: one request before the mark and one after it. A third
        // would mean that a tile already received was asked for again.
        EXPECT_EQ(n, 2) << url << ": again after it, and then it came";
    }
    EXPECT_TRUE(p.has("log: map tiles: the tile server answers again"));
}

// The address leads to the place and the place's coordinates to the forecast, so all three answers
// are set before the first frame. The coordinates arrive as quoted strings and must reach the
// forecast URL with the same digits.
TEST(HeadlessRunnerOffline, TheWeatherServiceAnswersOpenMeteo) {
    TempDir dir("cruscotto-runner-meteo");
    writeText(dir.file("echo.html"), "<body>Current IP Address: 203.0.113.7</body>");
    writeText(dir.file("geo.json"), R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy",
        "geoplugin_latitude":"41.8904","geoplugin_longitude":"12.5126"})");
    writeText(dir.file("forecast.json"),
              R"({"current":{"temperature_2m":31.2,"weather_code":0,"is_day":1}})");
    HeadlessOptions options = defaultSceneOptions();
    options.config.weatherProvider = AppConfig::WeatherProvider::openMeteo;
    options.config.units.temperature = UnitsConfig::Temperature::fahrenheit;
    // 905 frames of one second go past the 900 s between updates, so the digits are read after a
    // repeated check and not just after the first.
    PlayedScript p =
        playScript("http ip " + dir.file("echo.html") + "\nhttp geo " + dir.file("geo.json") +
                       "\nhttp weather " + dir.file("forecast.json") +
                       "\ndt 1\nframe 905\ndigits Weather\nprint WeatherCondition\n",
                   options);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(
        p.has("get: https://api.open-meteo.com/v1/forecast?latitude=41.8904"
              "&longitude=12.5126&current=temperature_2m,weather_code,is_day"));
    // 31.2 degrees Celsius are 88.16 Fahrenheit.
    EXPECT_TRUE(p.has("digits Weather = off 8 8")) << p.matching("digits")[0];
    auto condition = p.matching("print WeatherCondition ");
    ASSERT_EQ(condition.size(), 1u);
    // Code 0 by day maps to the texture 01d, so the condition is shown without fetching a picture.
    EXPECT_NE(condition[0].find(" tex=01d "), std::string::npos) << condition[0];
    EXPECT_TRUE(p.matching("get: https://openweathermap.org").empty()) << "no icon to fetch";
}

// The ten frames of 0.5 s are only 5 s, so the chain from address to place to weather has to
// finish well within the first interval. The reply gives 293.15 kelvin, which is 20 degrees
// Celsius and shows as a dark first digit, 2 and 0.
TEST(HeadlessRunnerOffline, TheWeatherShowsSecondsAfterStart) {
    TempDir dir("cruscotto-runner-first-weather");
    writeText(dir.file("echo.html"), "<body>Current IP Address: 203.0.113.7</body>");
    writeText(dir.file("geo.json"), R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy"})");
    writeText(dir.file("weather.json"), R"({"weather":[{"id":800,"icon":"01d"}],
        "main":{"temp":293.15},"sys":{"country":"IT"},"name":"Rome"})");
    PlayedScript p = playScript("http ip " + dir.file("echo.html") + "\nhttp geo " +
                                dir.file("geo.json") + "\nhttp weather " +
                                dir.file("weather.json") + "\ndt 0.5\nframe 10\ndigits Weather\n");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.has("digits Weather = off 2 0")) << p.matching("digits")[0];
    // One check and one update: the answered ones set the next for 900 s on.
    EXPECT_EQ(p.matching("get: http://checkip.dyndns.org").size(), 1u);
    EXPECT_EQ(p.matching("get: https://api.openweathermap.org").size(), 1u);
}

// The requests fall at about 3, 33, 93, 213, 453 and 933 s, so six fit into the 1000 frames of one
// second. After the sixth failure the next would come at about 1833 s.
TEST(HeadlessRunnerOffline, WithNoNetworkTheAddressIsAskedForLessAndLessOften) {
    PlayedScript p =
        playScript("dt 1\nframe 1000\nfield Weather MY_METEO IP_timer\ndigits Weather\n");
    ASSERT_EQ(p.status, 0) << p.err;
    // At 3 s, then 30, 60, 120, 240 and 480 s after each failure.
    EXPECT_EQ(p.matching("get: http://checkip.dyndns.org").size(), 6u);
    // Doubling 480 would give 960, so the 900 shows that the wait stops growing there.
    EXPECT_TRUE(p.has("field Weather MY_METEO IP_timer = 900"));
    EXPECT_TRUE(p.has("digits Weather = off off off"));
    // With no address there is no place to ask about, so no weather request may go out and the
    // digits stay dark.
    EXPECT_TRUE(p.matching("get: https://api.openweathermap.org").empty());
}

// No ip or geo answer is set, so the forecast can only come from the configured coordinates. It
// has to be on the digits within 6 s, with 18.4 shown as 18.
TEST(HeadlessRunnerOffline, OpenMeteoAtAFixedPositionNeedsNoAddress) {
    TempDir dir("cruscotto-runner-fixed-meteo");
    writeText(dir.file("forecast.json"),
              R"({"current":{"temperature_2m":18.4,"weather_code":3,"is_day":1}})");
    HeadlessOptions options = defaultSceneOptions();
    options.config.weatherProvider = AppConfig::WeatherProvider::openMeteo;
    options.config.location.source = LocationConfig::Source::fixed;
    options.config.location.fixedLatitude = 45.4642;
    options.config.location.fixedLongitude = 9.19;
    PlayedScript p = playScript(
        "http weather " + dir.file("forecast.json") + "\ndt 0.5\nframe 12\ndigits Weather\n",
        options);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(
        p.has("get: https://api.open-meteo.com/v1/forecast?latitude=45.4642"
              "&longitude=9.19&current=temperature_2m,weather_code,is_day"));
    EXPECT_TRUE(p.has("digits Weather = off 1 8")) << p.matching("digits")[0];
    EXPECT_TRUE(p.matching("get: http://www.geoplugin.net").empty()) << "no address to ask of";
}

}  // namespace
}  // namespace cruscotto
