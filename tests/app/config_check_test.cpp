// `--check-config`: every key of the table once, with where its value came from, and secrets
// never shown, wherever they were set.
#include "app/config_check.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

// Runs checkConfig() on a config text within a temporary folder and a made-up environment. check()
// writes the file, loads it, and returns the printed lines by key; printed keeps the whole output
// of the last run for what the map leaves out.
class ConfigCheckTest : public ::testing::Test {
protected:
    // Default paths hang off HOME, so this makes them predictable and keeps them inside the
    // temporary folder.
    ConfigCheckTest() { vars["HOME"] = dir.path; }

    Environment env() {
        // Looks in vars at each call, so a test can change a variable between two check() calls.
        // The returned pointer belongs to the string in the map and holds while that entry is left
        // alone.
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
    // Loads text as --config would and checks it; the printed lines by key.
    std::map<std::string, std::string> check(const std::string& text, int expectedStatus = 0,
                                             const std::vector<std::string>& backlights = {},
                                             const std::vector<std::string>& lights = {}) {
        std::string path = dir.file("config.toml");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is loaded. A second check() in the same test overwrites the file.
        std::ofstream(path) << text;
        auto loaded = ConfigLoader(env()).load(path);
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        AssetsLookup assets;
        // A folder that is set counts as found; without one the check fails, as the last test
        // shows.
        assets.dir = dir.path;
        std::ostringstream out, err;
        EXPECT_EQ(checkConfig({loaded.config, loaded.source, assets, loaded.named, backlights,
                               "/sys/class/backlight", lights},
                              configKeys(), env(), dir.file("bin/cruscotto"), out, err),
                  expectedStatus)
            << err.str();
        printed = out.str();
        std::map<std::string, std::string> lines;
        std::istringstream in(printed);
        std::string line;
        while (std::getline(in, line)) {
            // Notes such as the config file and the backlights are not keys; tests look for them
            // in printed.
            if (line.starts_with("#")) continue;
            // "window.width = 800  # set" is stored whole under window.width, so that tests can
            // compare value and origin together.
            auto name = line.substr(0, line.find(" = "));
            // Checked before the assignment, which would hide a repeated key by overwriting it.
            EXPECT_FALSE(lines.count(name)) << name << " printed twice";
            lines[name] = line;
        }
        return lines;
    }

    testing::TempDir dir{"cruscotto-check"};
    std::map<std::string, std::string> vars;
    std::string printed;
};

TEST_F(ConfigCheckTest, EveryKeyOnceWithItsOrigin) {
    auto lines = check("[window]\nwidth = 800\n[location]\nsource = \"fixed\"\n");
    // The equal count rules out keys that are not in the table, and the loop below rules out
    // missing ones.
    EXPECT_EQ(lines.size(), configKeys().size()) << printed;
    for (const auto& k : configKeys()) EXPECT_TRUE(lines.count(k.name)) << k.name;
    EXPECT_EQ(lines["window.width"], "window.width = 800  # set");
    EXPECT_EQ(lines["location.source"], "location.source = \"fixed\"  # set");
    EXPECT_EQ(lines["window.height"], "window.height = 720  # default");
    EXPECT_EQ(lines["paths.data"],
              "paths.data = \"" + dir.path + "/.local/share/cruscotto\"  # default");
    // The folder the program would use, not the empty default.
    EXPECT_EQ(lines["paths.assets"], "paths.assets = \"" + dir.path + "\"  # set");
    EXPECT_NE(printed.find("# config file: " + dir.file("config.toml")), std::string::npos);
}

// So that a car PC's setup shows which screen "auto" would dim, and the others to name instead.
TEST_F(ConfigCheckTest, EveryBacklightOfTheMachineIsListed) {
    check("");
    // The newline in front makes sure that the note starts a line of its own.
    EXPECT_NE(printed.find("\n# no backlight in /sys/class/backlight\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\n# no light sensor in /sys/bus/iio/devices\n"), std::string::npos)
        << printed;
    // The config names the second panel, yet both are listed and "auto" is still said to take the
    // first: the note describes the machine, not the choice made.
    check("[display]\nbacklight = \"/sys/class/backlight/11-0045\"\n", 0,
          {"/sys/class/backlight/10-0045", "/sys/class/backlight/11-0045"},
          {"/sys/bus/iio/devices/iio:device1"});
    EXPECT_NE(printed.find("\n# backlights: /sys/class/backlight/10-0045, "
                           "/sys/class/backlight/11-0045 (\"auto\" takes the first)\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\n# light sensors: /sys/bus/iio/devices/iio:device1 (\"auto\" takes "
                           "the first)\n"),
              std::string::npos)
        << printed;
}

TEST_F(ConfigCheckTest, TheWeatherKeyIsMaskedFromTheFileAndFromTheEnvironment) {
    const std::string fileKey = "0123456789abcdef0123456789abcdef";
    auto lines = check("[weather]\napi_key = \"" + fileKey + "\"\n");
    // Eight stars stand for a key of 32 characters, so not even its length is shown.
    EXPECT_EQ(lines["weather.api_key"], "weather.api_key = \"********\"  # set");
    // Searches the whole output, so the notes are covered as well as the key's own line.
    EXPECT_EQ(printed.find(fileKey), std::string::npos);

    const std::string envKey = "fedcba9876543210fedcba9876543210";
    // The file still holds its key, so this shows that the variable wins and is named as the
    // origin.
    vars["CRUSCOTTO_WEATHER_KEY"] = envKey;
    lines = check("[weather]\napi_key = \"" + fileKey + "\"\n");
    EXPECT_EQ(lines["weather.api_key"],
              "weather.api_key = \"********\"  # from CRUSCOTTO_WEATHER_KEY");
    EXPECT_EQ(printed.find(envKey), std::string::npos);
    // The key that lost to the variable must not appear either.
    EXPECT_EQ(printed.find(fileKey), std::string::npos);

    vars.erase("CRUSCOTTO_WEATHER_KEY");
    // An empty key is printed as empty rather than as stars, so one can see that none is set.
    lines = check("");
    EXPECT_EQ(lines["weather.api_key"], "weather.api_key = \"\"  # default");
}

// "location.gpsd_port = 2947  # default" read as "my file was not read".
TEST_F(ConfigCheckTest, AKeyTheFileNamesIsSetEvenAtItsDefault) {
    auto lines = check("[location]\ngpsd_port = 2947\n[window]\nfullscreen = false\n");
    EXPECT_EQ(lines["location.gpsd_port"], "location.gpsd_port = 2947  # set");
    EXPECT_EQ(lines["window.fullscreen"], "window.fullscreen = false  # set");
    // The contrast: this key is not in the file, although its section is, and so it stays a
    // default.
    EXPECT_EQ(lines["window.width"], "window.width = 1280  # default");
}

// Each provider and source shows what it uses, and the keys it leaves alone say so.
TEST_F(ConfigCheckTest, TheChosenProviderAndSourcesShowTheirOwnAndMarkTheRestUnused) {
    auto lines = check("[weather]\nprovider = \"open-meteo\"\n");
    EXPECT_EQ(lines["weather.service_url"],
              "weather.service_url = \"https://api.open-meteo.com\"  # default");
    // The origin comes first and the unused mark after it, naming the setting that makes the key
    // idle.
    EXPECT_EQ(lines["weather.icon_url"],
              "weather.icon_url = \"https://openweathermap.org\"  # default; unused with "
              "weather.provider = \"open-meteo\"");
    EXPECT_EQ(lines["weather.api_key"],
              "weather.api_key = \"\"  # default; unused with weather.provider = \"open-meteo\"");
    // Carries no mark: this address is used whichever weather provider is chosen.
    EXPECT_EQ(lines["weather.geolocation_url"],
              "weather.geolocation_url = \"http://www.geoplugin.net\"  # default");
    // The defaults: WMS and gpsd.
    EXPECT_EQ(lines["map.service_url"],
              "map.service_url = \"https://ows.terrestris.de/osm/service\"  # default");
    // Only the end of the line is checked, so the test does not depend on the default address
    // itself.
    EXPECT_NE(lines["map.tile_url"].find("# default; unused with map.source = \"wms\""),
              std::string::npos);
    EXPECT_NE(lines["map.mbtiles_file"].find("# default; unused with map.source = \"wms\""),
              std::string::npos);
    EXPECT_NE(
        lines["location.replay_file"].find("# default; unused with location.source = \"gpsd\""),
        std::string::npos);
    // The host belongs to the source in use, so the word must be missing from its line.
    EXPECT_EQ(lines["location.gpsd_host"].find("unused"), std::string::npos);

    lines = check(
        "[map]\nsource = \"xyz\"\nservice_url = \"https://wms.test/service\"\n"
        "[location]\nsource = \"fixed\"\nfixed_latitude = 45.5\n"
        "[weather]\nservice_url = \"http://127.0.0.1:8081\"\n");
    // A key the file sets can be unused too, which tells the user that the value has no effect.
    EXPECT_EQ(lines["map.service_url"],
              "map.service_url = \"https://wms.test/service\"  # set; unused with map.source = "
              "\"xyz\"");
    EXPECT_EQ(lines["map.tile_url"].find("unused"), std::string::npos);
    EXPECT_EQ(lines["location.fixed_latitude"], "location.fixed_latitude = 45.5  # set");
    EXPECT_NE(lines["location.gpsd_port"].find("unused with location.source = \"fixed\""),
              std::string::npos);
    EXPECT_EQ(lines["weather.service_url"],
              "weather.service_url = \"http://127.0.0.1:8081\"  # set");
    // This config names no provider, so the default one applies and the API key loses its mark;
    // nothing carries over from the check before.
    EXPECT_EQ(lines["weather.api_key"], "weather.api_key = \"\"  # default");
}

// A value is printed as TOML would write it: a control character cannot reach the terminal.
TEST_F(ConfigCheckTest, ControlCharactersInValuesAreEscaped) {
    auto lines = check(
        "[ads]\nstore_id = \"a\\u001b[2Jb\\tc\\n\\u0085\\\"\"\n"
        "[launcher]\npromoted_apps = [\"x\\u0007\", \"Citt\u00e0\"]\n");
    EXPECT_EQ(lines["ads.store_id"], "ads.store_id = \"a\\u001B[2Jb\\tc\\n\\u0085\\\"\"  # set");
    EXPECT_EQ(lines["launcher.promoted_apps"],
              "launcher.promoted_apps = [\"x\\u0007\", \"Citt\u00e0\"]  # set");
    // Without the cast, the UTF-8 bytes of the accented letter could be negative and fail the
    // comparison.
    for (char c : printed) EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << int(c);
}

TEST_F(ConfigCheckTest, NoAssetsFolderNamesTheKeyAndFails) {
    AssetsLookup assets;
    // dir is left empty, which means that no folder was found; tried holds the places looked in.
    assets.tried = {dir.file("usr/share/cruscotto"), dir.file("build/assets")};
    std::ostringstream out, err;
    EXPECT_EQ(checkConfig({Config{}, "", assets, {}}, configKeys(), env(),
                          dir.file("bin/cruscotto"), out, err),
              2);
    // Nothing goes to standard output on failure, so a script reading it never gets half a table.
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("paths.assets: no assets folder"), std::string::npos) << err.str();
    // The message lists the folders tried, so the user can see where one was expected.
    EXPECT_NE(err.str().find(dir.file("build/assets")), std::string::npos) << err.str();
}

}  // namespace
}  // namespace cruscotto
