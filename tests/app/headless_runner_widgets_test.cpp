// Now playing, the trip meters and the drive log through the headless runner's verbs on the
// default scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/headless_runner.hpp"
#include "platform/replay/track_reader.hpp"
#include "tests/app/played_script.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The widget shows one player at a time: car while it is Playing and phone is Paused, then phone
// again once car is gone. A track is split at its first bar, so phone's title keeps the second
// one, and nothing before the bar gives car an empty artist. Both presses come after car has gone,
// so play-pause and next go to phone.
TEST(HeadlessRunnerWidgets, ScriptedPlayersDriveTheWidgetAndItsControls) {
    PlayedScript played = playScript(
        "frame\n"
        "field @MediaWidget MediaWidget status\n"
        "print MediaTitle\n"
        "media-player phone Paused\n"
        "media-track phone The Band | A Song | With A Bar\n"
        "media-position phone 65 200\n"
        "media-player car Playing\n"
        "media-track car  | Radio One\n"
        "frame\n"
        "field @MediaWidget MediaWidget player\n"
        "field @MediaWidget MediaWidget artist\n"
        "field @MediaWidget MediaWidget title\n"
        "print MediaTime\n"
        "media-player car gone\n"
        "frame\n"
        "field @MediaWidget MediaWidget player\n"
        "field @MediaWidget MediaWidget status\n"
        "field @MediaWidget MediaWidget title\n"
        "print MediaTime\n"
        "press MediaPlayPause\n"
        "frame\n"
        "release\n"
        "frame\n"
        "press MediaNext\n"
        "frame\n"
        "release\n"
        "frame\n");
    ASSERT_EQ(played.status, 0) << played.err;
    // These lines may stand anywhere in the output, so finding them proves no order; the MediaTime
    // prints below are checked by position.
    for (const char* line : {
             "field Widget_0 MediaWidget status = \"\"",
             "field Widget_0 MediaWidget player = \"car\"",
             "field Widget_0 MediaWidget artist = \"\"",
             "field Widget_0 MediaWidget title = \"Radio One\"",
             "field Widget_0 MediaWidget player = \"phone\"",
             "field Widget_0 MediaWidget status = \"Paused\"",
             "field Widget_0 MediaWidget title = \"A Song | With A Bar\"",
             "media: play-pause phone",
             "media: next phone",
         })
        EXPECT_TRUE(played.has(line)) << line << "\n" << ::testing::PrintToString(played.lines);
    ASSERT_EQ(played.matching("print MediaTitle ").size(), 1u);
    EXPECT_TRUE(played.matching("print MediaTitle ")[0].ends_with(" text=\"No player\""));
    const auto times = played.matching("print MediaTime ");
    // Printed in script order: first for car, which was given no position, then for phone at 65 of
    // 200 seconds, which is 1:05 / 3:20.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NE(times[0].find("text=\"\""), std::string::npos) << times[0];
    EXPECT_NE(times[1].find("text=\"1:05 / 3:20\""), std::string::npos) << times[1];
}

TEST(HeadlessRunnerWidgets, BadMediaLinesAreErrors) {
    // Each script breaks one rule: Loud is not a state, the state is left out, phone has no
    // media-player line before its track, AB has no bar, the length is left out, the position is
    // negative.
    for (const char* script :
         {"media-player phone Loud\n", "media-player phone\n", "media-track phone A | B\n",
          "media-player p Playing\nmedia-track p AB\n",
          "media-player p Playing\nmedia-position p 1\n",
          "media-player p Playing\nmedia-position p -1 20\n"}) {
        PlayedScript played = playScript(script);
        EXPECT_EQ(played.status, 2) << script;
        EXPECT_NE(played.err.find("error: line "), std::string::npos) << played.err;
    }
}

// The trips count what the odometer counts; A resets on a long press once the trip meters are
// in front; the drive goes to the data directory's drives/ when the config asks.
TEST(HeadlessRunnerWidgets, TripsFollowTheOdometerAndTheDriveIsLogged) {
    TempDir data;
    HeadlessOptions options = defaultSceneOptions();
    options.dataDir = data.path;
    options.config.driveLog.enabled = true;
    std::string script =
        "clock 2024-05-01 08:00:00 +02:00\n"
        "location-status running\n"
        "frame\n"
        "dt 0.5\n";
    // Each pass goes 0.0001 degrees north, about 11 m, and its two frames of 0.5 s put the fixes
    // one second apart. Sixty fixes make 59 steps, roughly 655 m, so the 550 m asked for below
    // leaves a margin.
    for (int i = 0; i < 60; ++i)
        script += "location " + std::to_string(41.9 + i * 0.0001) + " 12.5 6\nframe 2\n";
    // The distances are read once before the buttons are touched and once after. At dt 0.1 the
    // twelve frames hold TripRowA for 1.2 s, which counts as a long press.
    script +=
        "frame 30\n"
        "field @Tachimetro Tachimetro overallDistance\n"
        "field @TripMeter:0 TripMeter distanceMetres\n"
        "field @TripMeter:1 TripMeter distanceMetres\n"
        "field @DriveLog DriveLog points\n"
        "press WidgetButton\n"
        "frame\n"
        "release\n"
        "dt 0.1\n"
        "frame 2\n"
        "press TripRowA\n"
        "frame 12\n"
        "release\n"
        "frame\n"
        "field @TripMeter:0 TripMeter distanceMetres\n"
        "field @TripMeter:1 TripMeter distanceMetres\n";
    PlayedScript played = playScript(script, options);
    ASSERT_EQ(played.status, 0) << played.err;
    const auto total = played.matching("field TACHIMETRO Tachimetro overallDistance = ");
    ASSERT_EQ(total.size(), 1u);
    // Kept as the printed text, so that the trip lines must match the odometer digit for digit.
    const std::string metres = total[0].substr(total[0].rfind(' ') + 1);
    EXPECT_GT(std::stod(metres), 550);
    EXPECT_TRUE(played.has("field TripRowA TripMeter distanceMetres = " + metres))
        << ::testing::PrintToString(played.matching("field "));
    EXPECT_TRUE(played.has("field TripRowB TripMeter distanceMetres = " + metres));
    EXPECT_TRUE(played.has("field DriveLogger DriveLog points = 60"));
    EXPECT_TRUE(played.has("field TripRowA TripMeter distanceMetres = 0"));
    // B is read before and after A's reset; two equal lines show that the reset left it alone.
    EXPECT_EQ(played.matching("field TripRowB TripMeter distanceMetres = " + metres).size(), 2u);
    // The name comes from the script's clock in its local time: 08:00:00 at +02:00, not 06:00:00.
    const Track logged = readTrackFile(data.file("drives/2024-05-01_08-00-00.gpx"));
    EXPECT_EQ(logged.skipped, 0) << logged.firstProblem;
    EXPECT_EQ(logged.points.size(), 60u);
    EXPECT_TRUE(fs::exists(data.file("trips.txt")));
}

}  // namespace
}  // namespace cruscotto
