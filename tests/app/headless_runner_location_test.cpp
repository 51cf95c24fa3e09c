// The location instruments through the headless runner's verbs on the default scene.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include "app/headless_runner.hpp"
#include "core/settings_record.hpp"
#include "tests/app/played_script.hpp"
#include "tests/support/noisy_drive.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Follows one short drive through the map request, the speed, the distance and the latitude, then
// resets the distance and looks at what was stored.
TEST(HeadlessRunnerLocation, DriveShowsOnTheInstrumentsAndTheResetIsStored) {
    TempDir dir("cruscotto-runner-location");
    writeBytes(dir.file("tile.png"), solidPng(4, 4, 0x336699ff));
    HeadlessOptions options = defaultSceneOptions();
    options.config.mapServiceUrl = "http://maps.test/osm/service";
    // The map answer is set before the first frame, so it is ready when the request goes out. The
    // 2.53 s of the speed check are two frames at the default step (0.03 s), four at 0.5 s, and
    // the first 0.5 s frame after the second location line, which is the one that sees the move.
    PlayedScript played = playScript(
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
        options);
    ASSERT_EQ(played.status, 0) << played.err;
    const auto& out = played.lines;
    // The box is the position plus and minus 0.001 degrees, longitude first: 12.5 gives 12.499 to
    // 12.501 and 42.5 gives 42.499 to 42.501.
    EXPECT_TRUE(
        played.has("get: http://maps.test/osm/service?request=getmap&styles=&service=wms"
                   "&BBOX=12.499,42.499,12.501,42.501&WIDTH=512&HEIGHT=512&format=image/png"
                   "&srs=EPSG:4326&layers=OSM-WMS&version=1.1.1"));
    EXPECT_TRUE(played.has("log: VVV::: GPS STARTED"));
    // 5.5 m in the 2.53 s since start-up: 7.8 km/h.
    bool mapShown = false, speed = false, km = false, lat = false;
    // KILOMETRI is printed before and after the reset, so each flag is or-ed over all lines and
    // one match is enough. The 5.5 m are 0.0055 km, which rounds to the 0000.01 Km looked for.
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
    // The two log lines differ only by a space before the colons, and the reset has to write both.
    EXPECT_TRUE(played.has("log: VVV::: resetContaKilometri"));
    EXPECT_TRUE(played.has("log: VVV ::: resetContaKilometri"));
    std::vector<std::string> settings;
    for (auto& l : out)
        if (l.rfind("settings: ", 0) == 0) settings.push_back(l);
    // Asserted rather than expected, because the next check indexes the list and must not run on a
    // shorter one.
    ASSERT_EQ(settings.size(), 100u);
    EXPECT_EQ(settings[SettingsRecord::line.kilometers], "settings: 0") << "the reset is stored";
}

// Returns the text of the nth print of an object, counted from 0, with its quotes. It takes
// everything after " text=", so it relies on the text being the last field of the line. The space
// after the name keeps out objects whose names merely begin with it.
std::string textOfPrint(const PlayedScript& played, const std::string& name, size_t nth = 0) {
    auto lines = played.matching("print " + name + " ");
    if (nth >= lines.size()) return "(not printed)";
    const std::string& l = lines[nth];
    return l.substr(l.find(" text=") + 6);
}

// Dashes before any position; a reading within its own error is standing still; a lost fix
// shows no speed and a dark mark, the coordinates staying at the last known position.
TEST(HeadlessRunnerLocation, NoFixAndTheErrorValueOnTheDashboard) {
    // The first print comes before any location line and gives the dashes. At dt 0.5 each group of
    // four frames is 2 s and each group of eight is 4 s, the time the dashboard gets to notice
    // that the fix is lost or back.
    PlayedScript played = playScript(
        "location-status running\n"
        "frame\n"
        "print TxtLat\n"
        "location 42.5 12.5 5\n"
        "dt 0.5\n"
        "frame 4\n"
        "location 42.50002 12.5 5\n"  // 2.2 m, within the 5 m error
        "frame 4\n"
        "print SPEED\n"
        "print KILOMETRI\n"
        "location-fix lost\n"
        "frame 8\n"
        "print SPEED\n"
        "print GPSIndicator\n"
        "print TxtLat\n"
        "location-fix fresh\n"
        "frame 8\n"
        "print GPSIndicator\n");
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(textOfPrint(played, "TxtLat"), "\"-- -- --,--\"");
    EXPECT_EQ(textOfPrint(played, "SPEED"), "\"000 Km/h\"");
    EXPECT_EQ(textOfPrint(played, "KILOMETRI"), "\"0000.00 Km\"");
    // The distance text alone would not prove this, since 2.2 m also rounds to 0000.00 Km; the
    // missing log line shows that no step was counted.
    EXPECT_TRUE(played.matching("log: VVV ::: lastDistanceInMeters").empty()) << "no step";
    EXPECT_EQ(textOfPrint(played, "SPEED", 1), "\"--- Km/h\"");
    auto marks = played.matching("print GPSIndicator ");
    // The first print was made while the fix was lost and the second after it came back: dark
    // grey, then white.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NE(marks[0].find(" color=0.2,0.2,0.2,1 "), std::string::npos) << marks[0];
    EXPECT_NE(marks[1].find(" color=1,1,1,1 "), std::string::npos) << marks[1];
    EXPECT_EQ(textOfPrint(played, "TxtLat", 1), "\"42 30 00,00 N\"");
}

// units.speed = "mph": the mph face on the dial, the texts in mph and miles.
TEST(HeadlessRunnerLocation, MphShowsOnTheMphDial) {
    // Both units run through the same script, so the km/h pass shows that the mph face and texts
    // come from the option alone.
    for (auto speed : {UnitsConfig::Speed::kmh, UnitsConfig::Speed::mph}) {
        HeadlessOptions options = defaultSceneOptions();
        options.config.units.speed = speed;
        const bool mph = speed == UnitsConfig::Speed::mph;
        PlayedScript played =
            playScript("frame\nprint TACHIMETRO\nprint SPEED\nprint KILOMETRI\n", options);
        ASSERT_EQ(played.status, 0) << played.err;
        auto dial = played.matching("print TACHIMETRO ");
        ASSERT_EQ(dial.size(), 1u);
        // The space after the texture name matters: without it "dial/speed" would also match
        // "dial/speed_mph" and the km/h pass could not fail on the wrong face.
        EXPECT_NE(dial[0].find(mph ? " tex=dial/speed_mph " : " tex=dial/speed "),
                  std::string::npos)
            << dial[0];
        EXPECT_EQ(textOfPrint(played, "SPEED"), mph ? "\"000 mph\"" : "\"000 Km/h\"");
        EXPECT_EQ(textOfPrint(played, "KILOMETRI"), mph ? "\"0000.00 mi\"" : "\"0000.00 Km\"");
    }
}

// Two minutes at 50 km/h with a receiver's 17 m of error, given as the runner's location lines
// alone: the default dashboard shows the speed and counts the drive.
TEST(HeadlessRunnerLocation, CityDriveWithAReceiversErrorIsShownAndCounted) {
    // The drive stands still for the first ten seconds. The fixed seed gives the same wandering
    // positions on each run, so the tolerances below do not fail by chance.
    const auto fixes = noisyDrive({{10, 0}, {130, 50}}, {.wanderMetres = 7, .seed = 5});
    std::string script = "location-status running\ndt 0.1\n";
    // Ten frames of 0.1 s follow each fix, so the script gets one fix per second of its own time.
    // Seven decimals of a degree are about a centimetre, far below the error under test.
    for (const DriveFix& f : fixes)
        script += fmt::format("location {:.7f} {:.7f} 17\nframe 10\n", f.lat, f.lon);
    script += "print SPEED\nsettings\n";
    PlayedScript played = playScript(script);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string speed = textOfPrint(played, "SPEED");
    // A reading such as "050 Km/h" is eight characters, ten with its quotes, so the three digits
    // start at index 1. Dashes in their place do not parse and become -1, which fails the range
    // check instead of reading an empty value.
    ASSERT_EQ(speed.size(), 10u) << speed;
    EXPECT_NEAR(numbers::parseInt32(speed.substr(1, 3)).value_or(-1), 50, 5) << speed;
    const auto settings = played.matching("settings: ");
    ASSERT_EQ(settings.size(), 100u);
    // Ten characters are the length of "settings: "; the value behind it is in metres, like the
    // driven distance it is compared with.
    const float counted =
        numbers::parseFloat(settings[SettingsRecord::line.kilometers].substr(10)).value_or(-1);
    // Up to the step under way: at most the error and two seconds of driving short.
    const double driven = fixes.back().metres;
    EXPECT_LE(counted, 1.05 * driven);
    // The allowance is 17 m plus 27.8 m for two seconds at 50 km/h. For 1600 m driven, the count
    // may lie between about 1475 and 1680 m.
    EXPECT_GE(counted, 0.95 * driven - (17 + 2 * 50 / 3.6));
}

}  // namespace
}  // namespace cruscotto
