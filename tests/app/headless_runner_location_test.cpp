// The location instruments through the headless runner's verbs on the default scene.
#include <gtest/gtest.h>

#include <sstream>

#include "app/headless_runner.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

std::vector<std::string> play(const std::string& script, std::string& err) {
    HeadlessOptions o;
    o.assetsDir = CRUSCOTTO_ASSETS_DIR;
    o.scenePath = o.assetsDir + "/scenes/dashboard.json";
    o.settings.mapServiceUrl = "http://maps.test/osm/service";
    std::ostringstream out, errors;
    HeadlessRunner runner(o, out);
    std::istringstream in(script);
    EXPECT_EQ(runner.run(in, errors), 0) << errors.str();
    err = errors.str();
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HeadlessRunnerLocation, DriveShowsOnTheInstrumentsAndTheResetIsStored) {
    TempDir dir("cruscotto-runner-location");
    writeBytes(dir.file("tile.png"), solidPng(4, 4, 0x336699ff));
    std::string err;
    auto out = play(
        "location-status running\n"
        "location 42.5 12.5\n"
        "http map " +
            dir.file("tile.png") +
            "\n"
            "frame 2\n"
            "print MapArea\n"
            "dt 0.5\n"
            "frame 4\n"
            "location 42.50005 12.5\n"
            "frame 4\n"
            "print SPEED\n"
            "print KILOMETRI\n"
            "print TxtLat\n"
            "press @ResetContaKilometri\n"
            "frame\n"
            "release\n"
            "frame\n"
            "print KILOMETRI\n"
            "settings\n",
        err);
    EXPECT_TRUE(has(out,
                    "get: http://maps.test/osm/service?request=getmap&styles=&service=wms"
                    "&BBOX=12.499,42.499,12.501,42.501&WIDTH=512&HEIGHT=512&format=image/png"
                    "&srs=EPSG:4326&layers=OSM-WMS&version=1.1.1"));
    EXPECT_TRUE(has(out, "log: VVV::: GPS STARTED"));
    // 5.5 m in the 2.53 s since start-up: 7.8 km/h.
    bool mapShown = false, speed = false, km = false, lat = false;
    for (auto& l : out) {
        mapShown |= l.rfind("print MapArea ", 0) == 0 && l.find(" tex=map ") != std::string::npos;
        speed |=
            l.rfind("print SPEED ", 0) == 0 && l.find("text=\"008 Km/h\"") != std::string::npos;
        km |= l.rfind("print KILOMETRI ", 0) == 0 &&
              l.find("text=\"0000.01 Km\"") != std::string::npos;
        lat |= l.rfind("print TxtLat ", 0) == 0 &&
               l.find("text=\"42 30 00,01 N\"") != std::string::npos;
    }
    EXPECT_TRUE(mapShown);
    EXPECT_TRUE(speed);
    EXPECT_TRUE(km);
    EXPECT_TRUE(lat);
    EXPECT_TRUE(has(out, "log: VVV::: resetContaKilometri"));
    EXPECT_TRUE(has(out, "log: VVV ::: resetContaKilometri"));
    std::vector<std::string> settings;
    for (auto& l : out)
        if (l.rfind("settings: ", 0) == 0) settings.push_back(l);
    ASSERT_EQ(settings.size(), 100u);
    EXPECT_EQ(settings[68], "settings: 0") << "the reset is stored";
}

}  // namespace
}  // namespace cruscotto
