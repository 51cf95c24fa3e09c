/*
 * Checks how TOML text and environment variables become a Config, and how bad input is refused.
 * Tests write their files into a private temporary folder and build a loader whose environment
 * lookup reads the fixture's map in place of the process environment. They then load and compare
 * either the resulting fields or the error text. Refusals come from three tables that share one
 * parameterised test, each row pairing a file's text with a fragment of the expected message. Two
 * tests read the source tree instead, so editing the example config or the README can make them
 * fail.
 */
#include "app/config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so env starts empty and a variable set in one
// test cannot reach the next.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. A parameterised test's name holds
        // a slash, as in "ABadFileIsRefusedNamingTheKey/3", so this can be a nested path, which
        // create_directories handles and a plain create_directory would not.
        dir = fs::temp_directory_path() /
              ("cruscotto-config-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Points default paths into the temporary folder instead of the real home of whoever runs
        // the tests. The home folder itself is not created, so no config file waits at the default
        // path unless a test writes one.
        env["HOME"] = (dir / "home").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Takes the full key table unless a test passes a smaller one. The lookup captures the fixture
    // and searches env when called, so the loader must not outlive the test.
    ConfigLoader loader(std::vector<ConfigKey> keys = configKeys()) {
        return ConfigLoader(
            [this](const char* name) -> const char* {
                // An absent variable gives nullptr, as getenv does, which differs from one set to
                // an empty string. The returned pointer belongs to the map entry and holds only
                // until that entry is changed or erased.
                auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            std::move(keys));
    }
    // Creates the parent folders first, because ofstream does not, and returns the full path ready
    // to hand to load().
    std::string write(const std::string& relative, const std::string& text) {
        fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load that follows sees the whole text.
        std::ofstream(p) << text;
        return p.string();
    }

    fs::path dir;
    // Stands in for the process environment; tests change it between loads to show which variable
    // wins.
    std::map<std::string, std::string> env;
};

TEST_F(ConfigTest, FileValuesReachEveryPartOfTheConfig) {
    // The file sits one level down, in etc, so that "../share/assets" climbs to the test folder:
    // dir/etc plus ../share/assets must come out as dir/share/assets, with the ".." resolved.
    std::string path = write("etc/config.toml", R"(
[window]
width = 1920
height = 1080
fullscreen = true
[paths]
data = "/var/lib/cruscotto"
assets = "../share/assets"
[ads]
store_id = "my-store"
)");
    auto r = loader().load(path);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.window.width, 1920);
    EXPECT_EQ(r.config.window.height, 1080);
    EXPECT_TRUE(r.config.window.fullscreen);
    EXPECT_EQ(r.config.paths.data, "/var/lib/cruscotto");
    // Relative to the folder of the file that names it, not to the working directory.
    EXPECT_EQ(r.config.paths.assets, (dir / "share/assets").string());
    EXPECT_EQ(r.config.app.adsStoreId, "my-store");
}

TEST_F(ConfigTest, KeysLeftOutKeepTheirDefaults) {
    // Names the window table but only one of its keys, so a loader that reset the rest of a table
    // it met would be caught by the width check.
    std::string path = write("config.toml", "[window]\nfullscreen = true\n");
    auto r = loader().load(path);
    ASSERT_TRUE(r.ok()) << r.error;
    Config defaults;
    EXPECT_EQ(r.config.window.width, defaults.window.width);
    EXPECT_EQ(r.config.app.adsStoreId, defaults.app.adsStoreId);
    // With no XDG_DATA_HOME in env, the data folder is derived from HOME.
    EXPECT_EQ(r.config.paths.data, env["HOME"] + "/.local/share/cruscotto");
}

// One row of a refusal table. The text is a std::string because some rows are built by
// concatenation; the key is any fragment of the message, often the key's name with the start of
// the reason.
struct Refusal {
    std::string text;
    const char* key;  // the message must name it
};

// Joins the temporary folder and fake environment of ConfigTest with GetParam(), so every row gets
// a folder of its own.
class ConfigRefusalTest : public ConfigTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ConfigRefusalTest, ABadFileIsRefusedNamingTheKey) {
    std::string path = write("config.toml", GetParam().text);
    auto r = loader().load(path);
    EXPECT_FALSE(r.ok());
    // The message must hold the file's path as well as the fragment, so that a user with several
    // files knows which one to mend.
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(GetParam().key), std::string::npos) << r.error;
}

// Covers unknown names, wrong types and broken syntax. Misspelt keys and tables are errors rather
// than being ignored. The last row has no key to name, since "[window" never closes, so it expects
// the position ":1:" for the first line instead.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConfigRefusalTest,
    ::testing::Values(Refusal{"colour = 3\n", "colour: unknown key"},
                      Refusal{"[window]\nwidht = 800\n", "window.widht: unknown key"},
                      Refusal{"[windows]\nwidth = 800\n", "windows: unknown key"},
                      Refusal{"[window]\nwidth = \"800\"\n", "window.width: expected an integer"},
                      Refusal{"[window]\nwidth = 800.5\n", "window.width: expected an integer"},
                      Refusal{"[window]\nwidth = 0\n", "window.width: expected an integer from"},
                      Refusal{"[window]\nwidth = 9999999999\n", "window.width"},
                      Refusal{"[window]\nfullscreen = 1\n", "window.fullscreen: expected true"},
                      Refusal{"window = 3\n", "window: expected a table"},
                      Refusal{"[paths]\ndata = 5\n", "paths.data: expected a path"},
                      // A good key after a bad one does not make the file acceptable.
                      Refusal{"[window]\nheight = true\nwidth = 800\n", "window.height"},
                      Refusal{"[window\nwidth = 800\n", ":1:"}));

// Values of the right type that can never work: refused before anything starts, as the map or
// the backlight would otherwise refuse them at run time.
INSTANTIATE_TEST_SUITE_P(
    NeverWorks, ConfigRefusalTest,
    ::testing::Values(
        Refusal{"[map]\nsource = \"xyz\"\ntile_url = \"file:///etc/passwd/{z}/{x}/{y}\"\n",
                "map.tile_url: it must start with http:// or https://"},
        Refusal{"[map]\nsource = \"xyz\"\ntile_url = \"gopher://t.test/{z}/{x}/{y}\"\n",
                "map.tile_url: it must start with"},
        Refusal{"[map]\ntile_url = \"https://t.test/{z}/{x}.png\"\nsource = \"xyz\"\n",
                "map.tile_url: it has no {y}"},
        Refusal{"[map]\nsource = \"xyz\"\ntile_url = \"https://{s}.t.test/{z}/{x}/{y}.png\"\n",
                "map.tile_url: it has a placeholder other than"},
        Refusal{"[map]\nattribution = \"\\u00a9 OSM\\u0007\"\n",
                "map.attribution: no control characters"},
        Refusal{"[map]\nattribution = \"\\u00a9 OSM\\u0085\"\n", "map.attribution: no control"},
        Refusal{"[map]\nattribution = \"" + std::string(201, 'a') + "\"\n",
                "map.attribution: at most 200 characters"},
        Refusal{"[display]\nbacklight = \"\"\n", "display.backlight: expected a"},
        Refusal{"[display]\nlight_sensor = \"\"\n", "display.light_sensor: expected a"},
        // A scale from 1000 lux down to 5 has no way up.
        Refusal{"[display]\nlux_dark = 1000\nlux_bright = 5\n",
                "display.lux_bright: must lie above display.lux_dark"},
        Refusal{"[display]\nlux_dark = 0\n", "display.lux_dark"},
        // Thresholds the wrong way round would flip the look each time one is held.
        Refusal{"[look]\nnight_mode = \"sensor\"\nnight_below_lux = 80\nday_above_lux = 20\n",
                "look.day_above_lux: must not lie below look.night_below_lux"}));

// The tile URL is the tile source's only: with another source it is left alone.
TEST_F(ConfigTest, ATileUrlIsCheckedOnlyForTheXyzSourceAndAttributionsByCharacters) {
    for (const char* source : {"wms", "mbtiles"}) {
        auto r = loader().load(write("config.toml", std::string("[map]\nsource = \"") + source +
                                                        "\"\ntile_url = \"file:///x\"\n"));
        EXPECT_TRUE(r.ok()) << source << ": " << r.error;
    }
    std::string credit;
    // Exactly at the limit of 200 that the row with 201 letters oversteps. A check that counted
    // bytes would see 400 and refuse this text.
    for (int i = 0; i < 200; ++i) credit += "\u00e9";  // 200 characters, 400 bytes
    auto r = loader().load(write("config.toml", "[map]\nattribution = \"" + credit + "\"\n"));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.map.attribution, credit);
}

// Values a key's type allows that would do harm: no time-out at all, a conversion of infinity,
// a position off the globe, a replay that never moves or runs backwards, a port that is none.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ConfigRefusalTest,
    ::testing::Values(
        Refusal{"[http]\nconnect_timeout_seconds = 0\n",
                "http.connect_timeout_seconds: expected a number from 0.001 to 3600"},
        Refusal{"[http]\nconnect_timeout_seconds = -5\n", "http.connect_timeout_seconds: "},
        Refusal{"[http]\nconnect_timeout_seconds = nan\n", "http.connect_timeout_seconds: "},
        Refusal{"[http]\ntotal_timeout_seconds = inf\n", "http.total_timeout_seconds: "},
        Refusal{"[http]\ntotal_timeout_seconds = 1e300\n", "http.total_timeout_seconds: "},
        Refusal{"[http]\ntotal_timeout_seconds = 0.0\n", "http.total_timeout_seconds: "},
        Refusal{"[location]\nfixed_latitude = 90.5\n",
                "location.fixed_latitude: expected a number from -90 to 90"},
        Refusal{"[location]\nfixed_latitude = -inf\n", "location.fixed_latitude: "},
        Refusal{"[location]\nfixed_longitude = -180.01\n",
                "location.fixed_longitude: expected a number from -180 to 180"},
        Refusal{"[location]\nfixed_longitude = nan\n", "location.fixed_longitude: "},
        Refusal{"[location]\nreplay_speed = 0\n",
                "location.replay_speed: expected a number above 0, at most 1000"},
        Refusal{"[location]\nreplay_speed = -2\n", "location.replay_speed: "},
        Refusal{"[location]\nreplay_speed = inf\n", "location.replay_speed: "},
        Refusal{"[location]\ngpsd_port = 0\n",
                "location.gpsd_port: expected an integer from 1 to 65535"},
        Refusal{"[location]\ngpsd_port = 65536\n", "location.gpsd_port: "},
        Refusal{"[location]\ngpsd_port = \"65536\"\n", "location.gpsd_port: "},
        Refusal{"[location]\ngpsd_port = \"0\"\n", "location.gpsd_port: "},
        Refusal{"[location]\ngpsd_port = \"\"\n", "location.gpsd_port: expected a port number"},
        Refusal{"[location]\ngpsd_port = \"29 47\"\n", "location.gpsd_port: "},
        Refusal{"[location]\ngpsd_port = \"-1\"\n", "location.gpsd_port: "},
        Refusal{"[location]\ngpsd_port = 2947.5\n", "location.gpsd_port: "},
        // A backlight at 0 turns some panels off altogether.
        Refusal{"[display]\nnight_brightness = 0\n",
                "display.night_brightness: expected an integer from 1 to 100"},
        Refusal{"[display]\nday_brightness = 101\n", "display.day_brightness: "},
        Refusal{"[units]\nspeed = \"kmh\"\n", "units.speed: expected one of km/h, mph"},
        Refusal{"[units]\ntemperature = \"K\"\n", "units.temperature: expected one of C, F"},
        Refusal{"[look]\nnight_mode = \"sunset\"\n",
                "look.night_mode: expected one of manual, auto"}));

// Units, the night look and the backlight, as the car-PC example config sets them.
TEST_F(ConfigTest, TheExampleConfigLoadsWithAutoNightAndTheBacklight) {
    // Reads the packaged example itself, so a change to its night mode, backlight or speed unit
    // must be made in the expectations below too.
    auto r = loader().load(CRUSCOTTO_SOURCE_DIR "/packaging/config.example.toml");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.look.nightMode, LookConfig::NightMode::automatic);
    EXPECT_EQ(r.config.app.display.backlight, "auto");
    EXPECT_EQ(r.config.app.display.dayBrightness, 100);
    EXPECT_EQ(r.config.app.display.nightBrightness, 25);
    EXPECT_EQ(r.config.app.units.speed, UnitsConfig::Speed::kmh);

    r = loader().load(write("us.toml", "[units]\nspeed = \"mph\"\ntemperature = \"F\"\n"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.units.speed, UnitsConfig::Speed::mph);
    EXPECT_EQ(r.config.app.units.temperature, UnitsConfig::Temperature::fahrenheit);
}

// The accepted side of the Ranges table: the bounds are inclusive, so 0.001, 3600, -90 and 180
// pass where 0, 90.5 and -180.01 are refused.
TEST_F(ConfigTest, EdgesOfTheRangesAndAPortAsANumberAreAccepted) {
    std::string path = write("config.toml", R"([http]
connect_timeout_seconds = 0.001
total_timeout_seconds = 3600
[location]
fixed_latitude = -90
fixed_longitude = 180
replay_speed = 0.25
gpsd_port = 2948
)");
    auto r = loader().load(path);
    ASSERT_TRUE(r.ok()) << r.error;
    // An exact comparison: a value that passed through float on its way would no longer equal
    // 0.001.
    EXPECT_EQ(r.config.app.http.connectTimeoutSeconds, 0.001);
    // The file writes 3600 without a decimal point, so a key for a number must also take a TOML
    // integer.
    EXPECT_EQ(r.config.app.http.totalTimeoutSeconds, 3600);
    EXPECT_EQ(r.config.app.location.fixedLatitude, -90);
    EXPECT_EQ(r.config.app.location.fixedLongitude, 180);
    EXPECT_EQ(r.config.app.location.replaySpeed, 0.25);
    // The port is held as text whichever way it was written: the integer 2948 becomes "2948".
    EXPECT_EQ(r.config.app.location.gpsdPort, "2948");

    // The highest port, this time as a string; one more, "65536", is among the refusals.
    r = loader().load(write("string.toml", "[location]\ngpsd_port = \"65535\"\n"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.location.gpsdPort, "65535");
}

TEST_F(ConfigTest, AChoiceKeyTakesOnlyItsWords) {
    using Source = LocationConfig::Source;
    // A table with a single key, so the test does not depend on which words the real table offers.
    // The loader gets a copy, which leaves keys usable for show() below.
    std::vector<ConfigKey> keys = {choiceKey("location.source", &LocationConfig::source,
                                             {{"gpsd", Source::gpsd}, {"fixed", Source::fixed}})};
    auto r = loader(keys).load(write("good.toml", "[location]\nsource = \"fixed\"\n"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.location.source, Source::fixed);
    // show() puts the word in quotes, as the file would write it; the README check relies on that
    // same form.
    EXPECT_EQ(keys[0].show(r.config), "\"fixed\"");

    // "gps" is the beginning of "gpsd", so this also shows that a word must match in full.
    r = loader(keys).load(write("bad.toml", "[location]\nsource = \"gps\"\n"));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("location.source: expected one of gpsd, fixed"), std::string::npos)
        << r.error;
}

TEST_F(ConfigTest, DefaultPathFollowsXdgConfigHome) {
    // Without XDG_CONFIG_HOME the path falls back to .config under HOME; once the variable is set,
    // it takes precedence.
    EXPECT_EQ(loader().defaultPath(), env["HOME"] + "/.config/cruscotto/config.toml");
    env["XDG_CONFIG_HOME"] = (dir / "xdg").string();
    EXPECT_EQ(loader().defaultPath(), (dir / "xdg/cruscotto/config.toml").string());

    write("xdg/cruscotto/config.toml", "[window]\nwidth = 800\n");
    // Passing no path makes load() use the default one, where the file has just been written.
    auto r = loader().load(std::nullopt);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.window.width, 800);
}

TEST_F(ConfigTest, NoFileAtTheDefaultPathGivesTheDefaults) {
    env["XDG_DATA_HOME"] = (dir / "data").string();
    // Nothing was written, and a missing file is no error as long as the caller named none. The
    // literal 1280 below must follow any change to the default width.
    auto r = loader().load(std::nullopt);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.window.width, 1280);
    EXPECT_EQ(r.config.paths.data, (dir / "data/cruscotto").string());
}

TEST_F(ConfigTest, AFileNamedOnTheCommandLineMustExist) {
    // The opposite of the missing default file: a path given explicitly that does not exist is an
    // error, and the message names it.
    auto r = loader().load((dir / "missing.toml").string());
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("missing.toml"), std::string::npos);
}

TEST_F(ConfigTest, TildeIsTheHomeDirectory) {
    std::string path = write("config.toml", "[paths]\ndata = \"~/dash\"\n");
    auto r = loader().load(path);
    ASSERT_TRUE(r.ok()) << r.error;
    // Left unexpanded, "~/dash" would count as a relative path and land beside the config file.
    // HOME comes from the fake environment here too.
    EXPECT_EQ(r.config.paths.data, env["HOME"] + "/dash");
}

TEST_F(ConfigTest, AnEnvironmentVariableOverridesTheFileAndASecretIsNeverEchoed) {
    // Redefines one key with an environment variable and the hidden mark, so both features are
    // tested apart from the real table.
    std::vector<ConfigKey> keys = {key("ads.store_id", &AppConfig::adsStoreId)
                                       .fromEnvironment("CRUSCOTTO_TEST_SECRET")
                                       .hidden()};
    std::string path = write("config.toml", "[ads]\nstore_id = \"from-file\"\n");
    env["CRUSCOTTO_TEST_SECRET"] = "from-environment";
    auto r = loader(keys).load(path);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.adsStoreId, "from-environment");

    // A malformed secret is refused without repeating what was written.
    path = write("bad.toml", "[ads]\nstore_id = [\"0123abcd-secret\"]\n");
    // The variable is still set here, so a good value in the environment does not excuse a
    // malformed one in the file.
    r = loader(keys).load(path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.find("0123abcd-secret"), std::string::npos) << r.error;
}

// The weather key comes from the file or, over it, from CRUSCOTTO_WEATHER_KEY.
TEST_F(ConfigTest, WeatherKeyFromTheFileOrTheEnvironment) {
    std::string path = write("config.toml", R"([weather]
api_key = "0123456789abcdef0123456789abcdef"
service_url = "http://127.0.0.1:8081"
)");
    auto r = loader().load(path);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.app.weatherApiKey, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(r.config.app.weatherServiceUrl, "http://127.0.0.1:8081");

    env["CRUSCOTTO_WEATHER_KEY"] = "fedcba9876543210fedcba9876543210";
    EXPECT_EQ(loader().load(path).config.app.weatherApiKey, "fedcba9876543210fedcba9876543210");
    // defaults() reads no file yet still applies the environment, so the key can be supplied
    // without any config file.
    EXPECT_EQ(loader().defaults().config.app.weatherApiKey, "fedcba9876543210fedcba9876543210");
}

// The README's "Configuration" section names every key with its default.
TEST_F(ConfigTest, ReadmeDocumentsEveryKeyWithItsDefault) {
    std::ifstream in(CRUSCOTTO_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "README.md";
    std::stringstream text;
    text << in.rdbuf();
    std::string readme = text.str();
    auto section = readme.find("## Configuration");
    ASSERT_NE(section, std::string::npos);
    // Looks for the next heading of the same level. Deeper ones such as "### Paths" do not match,
    // because a space must follow the second hash, so subsections stay part of the text searched.
    auto end = readme.find("\n## ", section + 1);
    // With no later heading, end is npos and substr runs to the end of the file; otherwise the
    // length is the distance between the two headings.
    std::string docs = readme.substr(section, end == std::string::npos ? end : end - section);

    Config defaults = loader().defaults().config;
    for (auto& k : configKeys()) {
        // A new stream for each key, since the search below reads to the end of the text.
        std::istringstream lines(docs);
        std::string line, found;
        // The backticks demand the full key name, so a longer name containing it does not count.
        // There is no break, so the last line that mentions the key is the one checked for its
        // default.
        while (std::getline(lines, line))
            if (line.find("`" + k.name + "`") != std::string::npos) found = line;
        EXPECT_FALSE(found.empty()) << k.name << " is not documented";
        // Paths depend on the environment; the others must show their default as it is.
        if (k.kind != ConfigKey::Kind::path && !k.secret) {
            // The default must stand on the same line as the key's name, spelt exactly as show()
            // gives it.
            EXPECT_NE(found.find(k.show(defaults)), std::string::npos)
                << k.name << " default " << k.show(defaults);
        }
    }
}

}  // namespace
}  // namespace cruscotto
