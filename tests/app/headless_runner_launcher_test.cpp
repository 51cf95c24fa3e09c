// The runner's emulated package manager: the apps and platform verbs, and the launch: and
// open-url: events of a script that binds and taps app buttons on the default scene.
#include <gtest/gtest.h>

#include "app/headless_runner.hpp"
#include "tests/app/played_script.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Binds three launcher buttons to three apps and taps each, so a single run covers a normal start,
// an app with nothing to launch and one whose launch throws.
TEST(HeadlessRunnerLauncher, BindsAppsFromTheAppsFileAndStartsThem) {
    TempDir dir;
    writeBytes(dir.file("a.png"), solidPng(8, 8, 0x336699ffu));
    // The columns are package, label, icon path and an optional flag, parted by tabs, with "-" for
    // no icon. Three rows have an icon and the script presses three cells, so the row without one
    // must not take up a cell, or one of the starts expected below would be missing.
    writeText(dir.file("apps.tsv"), "org.example.maps\tMaps\t" + dir.file("a.png") +
                                        "\n"
                                        "org.example.gone\tGone\t" +
                                        dir.file("a.png") +
                                        "\tno-launch-intent\n"
                                        "org.example.noicon\tNo icon\t-\n"
                                        "org.example.refuses\tRefuses\t" +
                                        dir.file("a.png") + "\tlaunch-throws\n");
    // Long press a button, bind the first cell, tap it; the same with the second cell.
    auto bind = [](const char* button, const char* cell) {
        // With dt 0.25 the six frames hold the button for 1.5 s, which makes it a long press; the
        // last press lasts one frame and is the tap that starts the app.
        return std::string("press ") + button + "\nframe 6\nrelease\nframe 2000\npress " + cell +
               "\nrelease\nframe\npress " + button + "\nframe\nrelease\nframe\n";
    };
    PlayedScript p =
        playScript("platform android\napps " + dir.file("apps.tsv") + "\ndt 0.25\nframe\n" +
                   bind("Cylinder_0", "Cube (0)") + bind("Cylinder_1", "Cube (1)") +
                   bind("Cylinder_2", "Cube (2)") + "settings\n");
    // A failed start is only logged: the script runs on and still ends with status 0.
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.has("launch: org.example.maps"));
    EXPECT_TRUE(p.has("log: VVV::: Starting App Failed: org.example.gone"));
    EXPECT_TRUE(
        p.has("log: VVV::: Starting App Failed: org.example.refuses "
              "java.lang.SecurityException: not allowed to start org.example.refuses"));
    EXPECT_TRUE(p.has("open-url: https://f-droid.org/"));
    // The failed start leaves its binding stored, so both packages show up in the settings.
    EXPECT_TRUE(p.has("settings: org.example.maps"));
    EXPECT_TRUE(p.has("settings: org.example.gone"));
    EXPECT_FALSE(p.has("launch: org.example.noicon")) << "an app without an icon is left out";
}

// The file is read when the apps line runs, so a bad row stops the script there with status 2. The
// message names two places, the script's line and the row in the apps file; both are 1 here.
TEST(HeadlessRunnerLauncher, AMalformedAppsFileIsAnErrorNamingItsLine) {
    TempDir dir;
    writeText(dir.file("apps.tsv"), "org.example.maps\tMaps\t-\tfly\n");
    PlayedScript p = playScript("apps " + dir.file("apps.tsv") + "\n");
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.err.find("line 1"), std::string::npos) << p.err;
    EXPECT_NE(p.err.find(dir.file("apps.tsv") + ":1: unknown flag \"fly\""), std::string::npos)
        << p.err;
}

}  // namespace
}  // namespace cruscotto
