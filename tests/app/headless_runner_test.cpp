/*
 * Plays short text scripts through the headless runner and compares the printed lines, the exit
 * status and the error text. Most tests call playScript and search the lines of the PlayedScript
 * it returns; the last one builds a HeadlessRunner itself to look at its output stream and event
 * log. A script that runs through ends with status 0, and a refused one with 2 and a message
 * naming its line. Scripts put frame lines between an input and the query that reads its effect,
 * as the scene moves on only with frames.
 */
#include "app/headless_runner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/app/played_script.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::PlayedScript;
using testing::playScript;
using testing::TempDir;

// Each press turns the gear back by 45 degrees, so eight presses make a full turn, from 315 down
// to 0.
TEST(HeadlessRunner, EightForwardPressesShowEveryPageAndAngle) {
    std::string script = "frame\ndigit DIGIT_PAGE_NUM\n";
    // The press and the release each get a frame of their own, so the button is seen going down
    // and coming up once per round.
    for (int i = 0; i < 8; ++i)
        script +=
            "press ForwardButton\nframe\nrelease\nframe\nfield AppGear CameraAnimator nextAngle\n"
            "field AppGear CameraAnimator pageNum\ndigit DIGIT_PAGE_NUM\n";
    PlayedScript r = playScript(script);
    ASSERT_EQ(r.status, 0) << r.err;
    // There are nine readings for eight presses because the first is taken before any of them. The
    // digit shows 8 at the start and again at the end, when the pageNum field is 0.
    EXPECT_EQ(
        r.matching("digit"),
        (std::vector<std::string>{
            "digit DIGIT_PAGE_NUM = 8", "digit DIGIT_PAGE_NUM = 1", "digit DIGIT_PAGE_NUM = 2",
            "digit DIGIT_PAGE_NUM = 3", "digit DIGIT_PAGE_NUM = 4", "digit DIGIT_PAGE_NUM = 5",
            "digit DIGIT_PAGE_NUM = 6", "digit DIGIT_PAGE_NUM = 7", "digit DIGIT_PAGE_NUM = 8"}));
    EXPECT_EQ(r.matching("field AppGear CameraAnimator nextAngle"),
              (std::vector<std::string>{"field AppGear CameraAnimator nextAngle = 315",
                                        "field AppGear CameraAnimator nextAngle = 270",
                                        "field AppGear CameraAnimator nextAngle = 225",
                                        "field AppGear CameraAnimator nextAngle = 180",
                                        "field AppGear CameraAnimator nextAngle = 135",
                                        "field AppGear CameraAnimator nextAngle = 90",
                                        "field AppGear CameraAnimator nextAngle = 45",
                                        "field AppGear CameraAnimator nextAngle = 0"}));
    EXPECT_EQ(r.matching("field AppGear CameraAnimator pageNum").back(),
              "field AppGear CameraAnimator pageNum = 0");
    // Exactly eight lines mean that each press starts one animation, with none added by the
    // release.
    EXPECT_EQ(r.matching("log: VVV::: CameraAnimator:Animate();").size(), 8u);
}

// Covers the ways of naming an object: by its name, by "@" and a component it carries, and by a
// count from 0 after a colon when several carry it.
TEST(HeadlessRunner, AnswersQueriesInItsOwnFormat) {
    PlayedScript r = playScript(
        "frame\nprint ForwardButton\nprint @AnimateForward:2\nfield @CameraAnimator CameraAnimator "
        "forwardAudio\n"
        "ambient\nsettings\ndigits DIGIT_PAGE_NUM\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& out = r.lines;
    // The search compares whole lines, so the order of the fields, the rounding of the numbers and
    // the "-" for a missing texture or text all belong to the checked format.
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "print ForwardButton active=1 pos=1.6,0,3.55 euler=0,0,0 "
                        "color=0.13,0.155,0.19,1 tex=- text=-"),
              out.end())
        << r.err;
    // The object was asked for by its component, but the answer gives its own name, AppGear.
    EXPECT_NE(
        std::find(out.begin(), out.end(), "field AppGear CameraAnimator forwardAudio = forward"),
        out.end());
    // The ambient light control starts the light grey.
    EXPECT_NE(std::find(out.begin(), out.end(), "ambient = 0.5,0.5,0.5,1"), out.end());
    // Nothing has been stored yet in a new run, and that is printed as one line of its own.
    EXPECT_NE(std::find(out.begin(), out.end(), "settings: none"), out.end());
    EXPECT_EQ(r.matching("print WidgetButton").size(), 1u)
        << "@AnimateForward:2 is the third page button";
}

// The ambient light control on the default scene: a pointer line is a touch landing there, which
// picks the hue in the lower half unless a press or click of the same frame names a control.
TEST(HeadlessRunner, APointerInTheLowerHalfPicksTheHueAndTheUpperHalfLeavesIt) {
    // The hue goes once round over a width of 1280: a third of it, 426.6667, is green, two thirds,
    // 853.3333, is blue, and a sixth, 213.3333, is yellow, halfway between red and green.
    const struct {
        const char* pointer;
        float r, g, b;
    } cases[] = {{"0 100", 1, 0, 0},
                 {"426.6667 100", 0, 1, 0},
                 {"853.3333 100", 0, 0, 1},
                 {"213.3333 100", 1, 1, 0}};
    for (const auto& c : cases) {
        // The second pointer is in the upper half at the x that would pick green below. If it
        // picked a hue after all, the red, blue and yellow cases would turn green and fail.
        PlayedScript r = playScript(std::string("frame\npointer ") + c.pointer +
                                    "\nframe\nambient\npointer 426.6667 700\nframe\nambient\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = r.matching("ambient = ");
        ASSERT_EQ(lines.size(), 2u);
        // Both lines are held to the same colour: the first shows that the hue was picked, the
        // second that it was left alone.
        for (const std::string& line : lines) {
            float got[4] = {};
            ASSERT_EQ(std::sscanf(line.c_str(), "ambient = %f,%f,%f,%f", &got[0], &got[1], &got[2],
                                  &got[3]),
                      4)
                << line;
            // A picked hue has alpha 0, unlike the light grey at the start, which has 1.
            const float want[4] = {c.r, c.g, c.b, 0};
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << c.pointer;
        }
    }
}

// The pointer is in the lower half, where it would pick a hue, but the click in the same frame
// names a button and takes the touch. The reading after 60 more frames shows that the black of the
// second click is not overwritten later.
TEST(HeadlessRunner, ATouchOnTheNightButtonIsTheButtonsAndTheNightLookStays) {
    PlayedScript r = playScript(
        "frame\npointer 170 60\nclick ButtonNightMode\nframe 2\nambient\n"
        "pointer 170 60\nclick ButtonNightMode\nframe 2\nambient\nframe 60\nambient\n"
        // Its hue is picked by a touch on the background only.
        "pointer 170 60\npress Background\nframe\nrelease\nframe\nambient\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The last colour is the hue at x 170: 170 / 1280 is 0.1328 of the circle, six times that is
    // 0.796875, and in the first sixth this is the green beside a full red.
    EXPECT_EQ(r.matching("ambient"),
              (std::vector<std::string>{"ambient = 1,1,1,1", "ambient = 0,0,0,1",
                                        "ambient = 0,0,0,1", "ambient = 1,0.796875,0,0"}));
}

// A script that must be refused, with the complete error text it has to produce.
struct BadLine {
    const char* script;
    const char* error;
};

class HeadlessRunnerRefuses : public ::testing::TestWithParam<BadLine> {};

// The error is compared as a whole, so a second message or a changed word fails as well.
TEST_P(HeadlessRunnerRefuses, NamingTheLine) {
    PlayedScript r = playScript(GetParam().script);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, HeadlessRunnerRefuses,
    ::testing::Values(
        BadLine{"frame\nfly away\n", "error: line 2: unknown verb \"fly\"\n"},
        BadLine{"# comment\n\npress Nowhere\n",
                "error: line 3: no scene object named \"Nowhere\"\n"},
        BadLine{"frame x\n", "error: line 1: bad frame count \"x\"\n"},
        BadLine{"location-status lost\n", "error: line 1: bad location status \"lost\"\n"},
        BadLine{
            "clock 2024-02-30 00:00:00\n",
            "error: line 1: bad clock \"2024-02-30 00:00:00\" (YYYY-MM-DD HH:MM:SS [+HH:MM])\n"},
        BadLine{"clock 2024-06-21 22:30:00 +2:00\n",
                "error: line 1: bad clock \"2024-06-21 22:30:00 +2:00\" (YYYY-MM-DD HH:MM:SS "
                "[+HH:MM])\n"},
        BadLine{"clock 2024-06-21 22:30:00 +02:60\n",
                "error: line 1: bad clock \"2024-06-21 22:30:00 +02:60\" (YYYY-MM-DD HH:MM:SS "
                "[+HH:MM])\n"},
        BadLine{"clock 2024-06-21 22:30:00 +15:00\n",
                "error: line 1: bad clock \"2024-06-21 22:30:00 +15:00\" (YYYY-MM-DD HH:MM:SS "
                "[+HH:MM])\n"},
        BadLine{"clock 2024-06-21 22:30:00 +02:00 x\n",
                "error: line 1: bad clock \"2024-06-21 22:30:00 +02:00 x\" (YYYY-MM-DD HH:MM:SS "
                "[+HH:MM])\n"},
        BadLine{"location-fix gone\n", "error: line 1: location-fix takes lost or fresh\n"},
        BadLine{"location 41.9 12.5 -3\n",
                "error: line 1: the horizontal error must not be negative\n"},
        BadLine{"location 41.9 12.5 3 4\n", "error: line 1: location takes LAT LON [ERROR_M]\n"},
        BadLine{"field AppGear CameraAnimator nope\n",
                "error: line 1: CameraAnimator has no field \"nope\"\n"},
        BadLine{"digit AppGear\n", "error: line 1: \"AppGear\" is not a seven-segment digit\n"},
        BadLine{"print @Nothing\n", "error: line 1: no object carries Nothing\n"}));

// The key stands in the weather URL percent-encoded, and an error text may carry it in any
// form a URL gives it: no line shows any of them.
TEST(HeadlessRunner, TheWeatherKeyShowsInNoFormInAnyLine) {
    TempDir dir("cruscotto-runner-key");
    testing::writeText(dir.file("echo.html"), "<body>Current IP Address: 203.0.113.7</body>");
    HeadlessOptions options = testing::defaultSceneOptions();
    // The characters are chosen for encoding: the plus, slash, equals sign, space and percent sign
    // all change in a query string, and a space can become either %20 or a plus.
    const std::string key = "ab+c/d= e%f";
    options.config.weatherApiKey = key;
    // The error text carries the key with upper and lower case hex digits mixed and a plus for the
    // space, so masking only the form used in the request would let it through.
    PlayedScript r = playScript("http ip " + dir.file("echo.html") +
                                    "\n"
                                    "http weather error:refused APPID=ab%2bc%2Fd%3D+e%25f\n"
                                    "dt 0.25\n"
                                    "frame 20\n",
                                options);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto gets = r.matching("get: " + options.config.weatherServiceUrl);
    ASSERT_EQ(gets.size(), 1u);
    // The request line still shows the parameter's name, with only its value masked.
    EXPECT_NE(gets[0].find("&APPID=***"), std::string::npos) << gets[0];
    EXPECT_TRUE(r.has("log: WWW error: refused APPID=***"));
    // The forms are the plain key, the encoded one in upper and in lower case, the one with a plus
    // for the space, and the mixed one from the error text. Each is looked for in all printed
    // lines, not just in those known to mention the key.
    for (const char* form : {"ab+c/d= e%f", "ab%2Bc%2Fd%3D%20e%25f", "ab%2bc%2fd%3d%20e%25f",
                             "ab%2Bc%2Fd%3D+e%25f", "ab%2bc%2Fd%3D+e%25f"})
        for (auto& line : r.lines) EXPECT_EQ(line.find(form), std::string::npos) << line;
}

// Builds the runner directly, because after the run the test needs the runner itself and not only
// its collected lines.
TEST(HeadlessRunner, PrintsEventsAsTheyHappenAndKeepsNone) {
    std::ostringstream out, err;
    HeadlessRunner runner(testing::defaultSceneOptions(), out);
    std::istringstream script("frame\npress ForwardButton\nframe\nrelease\nframe 100\n");
    ASSERT_EQ(runner.run(script, err), 0) << err.str();
    // The newline is part of the search, so nothing may follow the volume on that line.
    EXPECT_NE(out.str().find("sound: forward 0.7\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("log: VVV::: CameraAnimator:Animate();\n"), std::string::npos);
    // However long the run, nothing of what was printed stays behind.
    EXPECT_TRUE(runner.platform().events.lines().empty());
}

}  // namespace
}  // namespace cruscotto
