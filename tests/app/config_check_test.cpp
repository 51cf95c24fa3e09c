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

class ConfigCheckTest : public ::testing::Test {
protected:
    ConfigCheckTest() { vars["HOME"] = dir.path; }

    Environment env() {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
    // Loads text as --config would and checks it; the printed lines by key.
    std::map<std::string, std::string> check(const std::string& text, int expectedStatus = 0,
                                             const std::vector<std::string>& backlights = {}) {
        std::string path = dir.file("config.toml");
        std::ofstream(path) << text;
        auto loaded = ConfigLoader(env()).load(path);
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        AssetsLookup assets;
        assets.dir = dir.path;
        std::ostringstream out, err;
        EXPECT_EQ(checkConfig({loaded.config, loaded.source, assets, backlights}, configKeys(),
                              env(), dir.file("bin/cruscotto"), out, err),
                  expectedStatus)
            << err.str();
        printed = out.str();
        std::map<std::string, std::string> lines;
        std::istringstream in(printed);
        std::string line;
        while (std::getline(in, line)) {
            if (line.starts_with("#")) continue;
            auto name = line.substr(0, line.find(" = "));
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
    EXPECT_NE(printed.find("\n# no backlight in /sys/class/backlight\n"), std::string::npos)
        << printed;
    check("[display]\nbacklight = \"/sys/class/backlight/11-0045\"\n", 0,
          {"/sys/class/backlight/10-0045", "/sys/class/backlight/11-0045"});
    EXPECT_NE(printed.find("\n# backlights: /sys/class/backlight/10-0045, "
                           "/sys/class/backlight/11-0045 (\"auto\" takes the first)\n"),
              std::string::npos)
        << printed;
}

TEST_F(ConfigCheckTest, TheWeatherKeyIsMaskedFromTheFileAndFromTheEnvironment) {
    const std::string fileKey = "0123456789abcdef0123456789abcdef";
    auto lines = check("[weather]\napi_key = \"" + fileKey + "\"\n");
    EXPECT_EQ(lines["weather.api_key"], "weather.api_key = \"********\"  # set");
    EXPECT_EQ(printed.find(fileKey), std::string::npos);

    const std::string envKey = "fedcba9876543210fedcba9876543210";
    vars["CRUSCOTTO_WEATHER_KEY"] = envKey;
    lines = check("[weather]\napi_key = \"" + fileKey + "\"\n");
    EXPECT_EQ(lines["weather.api_key"],
              "weather.api_key = \"********\"  # from CRUSCOTTO_WEATHER_KEY");
    EXPECT_EQ(printed.find(envKey), std::string::npos);
    EXPECT_EQ(printed.find(fileKey), std::string::npos);

    vars.erase("CRUSCOTTO_WEATHER_KEY");
    lines = check("");
    EXPECT_EQ(lines["weather.api_key"], "weather.api_key = \"\"  # default");
}

TEST_F(ConfigCheckTest, NoAssetsFolderNamesTheKeyAndFails) {
    AssetsLookup assets;
    assets.tried = {dir.file("usr/share/cruscotto"), dir.file("build/assets")};
    std::ostringstream out, err;
    EXPECT_EQ(checkConfig({Config{}, "", assets}, configKeys(), env(), dir.file("bin/cruscotto"),
                          out, err),
              2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("paths.assets: no assets folder"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(dir.file("build/assets")), std::string::npos) << err.str();
}

}  // namespace
}  // namespace cruscotto
