/*
 * Runs the compass in a headless world with a scripted location source and checks what it shows:
 * coordinate texts, the indicator's colour and the dial's angle. Tests set a reading, advance
 * frames by a known time step so that a periodic read falls due, then look at the scene or the
 * component. The first read comes after two seconds, so a new reading has no effect until enough
 * frames have run. A reading of zeros stands for no position throughout.
 */
#include "location/compass.hpp"

#include <gtest/gtest.h>

#include "tests/location/instrument_scenes.hpp"

namespace cruscotto {
namespace {

using namespace testing;

const Color offColor{0.2f, 0.2f, 0.2f, 1}, onColor{1, 1, 1, 1};

Color indicator(HeadlessWorld& w) {
    return w.scene().require("GPSIndicator").renderer()->material.color;
}
// The angle reads back in the range from 0 to 360, so a heading of -170 appears here as 190.
float dial(HeadlessWorld& w) { return w.scene().require("ComapssGear").localEulerAngles().y; }

struct DmsCase {
    float value;
    const char* text;
};

class DecimalToDmsTest : public ::testing::TestWithParam<DmsCase> {};

TEST_P(DecimalToDmsTest, DegreesMinutesSecondsTenths) {
    EXPECT_EQ(Compass::DecimalToDMS(GetParam().value), GetParam().text);
}

// Degrees are rounded down, and minutes and seconds count up from there: -73.9857 gives -74 with
// 0.0143 left, which is 0.858 minutes, so 00, then 51.48 seconds, shown as 51,04. The last field
// is a single tenth padded to two digits. Zero degrees are printed as nothing, leaving the leading
// space.
INSTANTIATE_TEST_SUITE_P(Values, DecimalToDmsTest,
                         // Single precision truncates: 151.2f is 151.19999..., one tenth short.
                         ::testing::Values(DmsCase{42.5f, "42 30 00,00"},
                                           DmsCase{12.4921f, "12 29 31,05"},
                                           DmsCase{-73.9857f, "-74 00 51,04"},
                                           DmsCase{0.5f, " 30 00,00"},
                                           DmsCase{-0.5f, "-1 30 00,00"}, DmsCase{0, " 00 00,00"},
                                           DmsCase{151.2f, "151 11 59,09"}));

struct PlaceCase {
    float lat, lon;
    const char* latText;
    const char* lonText;
};

class CompassPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CompassPlaceTest, TextsCarryTheHemisphereLetters) {
    HeadlessWorld w;
    addCompass(w);
    w.platform.location.reading = {GetParam().lat, GetParam().lon, 0, 0, 0};
    // 25 * 0.1 s = 2.5 s, enough to pass the first read at two seconds.
    w.frames(25, 0.1);
    EXPECT_EQ(textOf(w, "TxtLat"), GetParam().latText);
    EXPECT_EQ(textOf(w, "TxtLon"), GetParam().lonText);
}

// The letter is added to the text without removing the sign, so a southern latitude carries both:
// -33.9 becomes "-34 05 59,09 S".
INSTANTIATE_TEST_SUITE_P(
    Places, CompassPlaceTest,
    ::testing::Values(PlaceCase{-33.9f, 151.2f, "-34 05 59,09 S", "151 11 59,09 E"},
                      PlaceCase{40.7f, -74.0f, "40 42 00,00 N", "-74 00 00,00 W"},
                      PlaceCase{0.5f, -0.5f, " 30 00,00 N", "-1 30 00,00 W"},
                      PlaceCase{-0.5f, 0.5f, "-1 30 00,00 S", " 30 00,00 E"},
                      // Zeros are no position: dashes, not a place in the Gulf of Guinea.
                      PlaceCase{0, 0, "-- -- --,--", "-- -- --,--"}));

class CompassPeriodTest : public ::testing::TestWithParam<float> {};

TEST_P(CompassPeriodTest, FirstReadAfterTwoSecondsThenEveryPeriod) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    // Set before the first frame. It governs the reads after the first one, which comes at two
    // seconds whatever the period.
    c.GPSPosTimer = GetParam();
    w.platform.location.reading = {10, 20, 0, 0, 0};
    // Steps of 0.25 add up exactly in binary floating point, so the frame on which a read falls
    // due is certain.
    w.frames(7, 0.25);  // 1.75 s
    EXPECT_EQ(c.lat, 0) << "read before two seconds";
    EXPECT_EQ(textOf(w, "TxtLat"), Compass::noPosition) << "dashes until the first read";
    w.frames(1, 0.25);  // 2 s
    EXPECT_EQ(c.lat, 10);
    w.platform.location.reading = {11, 20, 0, 0, 0};
    // A period of 0.5 s is 2 frames: one without a read, then the one that reads. Periods must be
    // multiples of 0.25 for this count to hold.
    const int framesToNext = int(GetParam() / 0.25f);
    w.frames(framesToNext - 1, 0.25);
    EXPECT_EQ(c.lat, 10) << "read before its period";
    w.frames(1, 0.25);
    EXPECT_EQ(c.lat, 11);
}

INSTANTIATE_TEST_SUITE_P(Periods, CompassPeriodTest, ::testing::Values(0.5f, 2.0f, 5.0f));

TEST(Compass, StartsDarkLightsOnTheFirstMoveAndDimsWhenTheFixIsLost) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    w.frames(1);
    EXPECT_EQ(indicator(w), offColor);
    ASSERT_EQ(w.platform.location.startRequests.size(), 1u);
    EXPECT_EQ(w.platform.location.startRequests[0].accuracy, 10);
    EXPECT_EQ(w.platform.location.startRequests[0].distance, 10);
    w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    w.frames(20, 0.1);
    EXPECT_EQ(indicator(w), onColor);
    // Kept to show that losing the position leaves the heading alone while the mark and the texts
    // change.
    const float heading = c.dir;
    w.platform.location.reading = {};
    w.frames(20, 0.1);
    EXPECT_EQ(indicator(w), offColor);
    EXPECT_EQ(c.dir, heading) << "the dial keeps its last heading";
    EXPECT_EQ(textOf(w, "TxtLat"), Compass::noPosition);
    EXPECT_EQ(textOf(w, "TxtLon"), Compass::noPosition);
}

// The mark says whether the position is current: dark while the fix is lost (the texts keep the
// last known position), lit again when it comes back, even where it was lost.
TEST(Compass, MarkIsLitOnlyWithACurrentFix) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    w.frames(20, 0.1);
    ASSERT_EQ(indicator(w), onColor);
    const float heading = c.dir;
    w.platform.location.fixCurrent = false;
    w.frames(20, 0.1);
    EXPECT_EQ(indicator(w), offColor);
    EXPECT_EQ(textOf(w, "TxtLat"), "42 30 00,00 N");
    w.platform.location.reading = {42.6f, 12.5f, 0, 0, 0};  // moving without a fix: no course
    w.frames(20, 0.1);
    EXPECT_EQ(indicator(w), offColor);
    EXPECT_EQ(c.dir, heading);
    // Back to exactly where the fix was lost, so there is no move to light the mark; the current
    // fix alone has to do it.
    w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    w.platform.location.fixCurrent = true;
    w.frames(20, 0.1);
    EXPECT_EQ(indicator(w), onColor);
}

TEST(Compass, HeadingIsTheCourseWithItsSignReversed) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    w.frames(20, 0.1);
    struct Move {
        float dLat, dLon, dir;
    };
    // Each move starts from where the one before it ended. North gives 0, east -90 and west 90.
    for (Move m :
         {Move{0.001f, 0, 0}, Move{0, 0.001f, -90}, Move{0, -0.001f, 90}, Move{-0.001f, 0, 180}}) {
        auto r = w.platform.location.reading;
        w.platform.location.reading = {r.latitude + m.dLat, r.longitude + m.dLon, 0, 0, 0};
        w.frames(20, 0.1);
        // South may come out as 180 or -180, which are the same direction, so its size alone is
        // compared. The other moves have their sign checked as well.
        EXPECT_NEAR(std::fabs(c.dir), std::fabs(m.dir), 0.01) << m.dLat << "," << m.dLon;
        if (m.dir != 180) {
            EXPECT_NEAR(c.dir, m.dir, 0.01);
        }
    }
}

TEST(Compass, MoveBelowTheFourthDecimalIsNoMove) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    w.frames(20, 0.1);
    const float heading = c.dir;
    // To four decimals both positions are 42.5000, 12.5000, so no course is taken from the
    // difference.
    w.platform.location.reading = {42.50002f, 12.50003f, 0, 0, 0};
    w.frames(20, 0.1);
    EXPECT_EQ(c.dir, heading);
    EXPECT_EQ(c.lat, 42.50002f) << "the position itself is still read";
}

TEST(Compass, DialTurnsTheShortWayAcrossTheBackOfTheDial) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    c.dir = 170;
    // Enough frames for the dial to settle, so the single frame measured below starts from 170.
    w.frames(300);
    ASSERT_NEAR(dial(w), 170, 0.01);
    c.dir = -170;
    w.frames(1);
    // A tenth of the 20° gap towards 190, not of the 340° gap towards -170.
    EXPECT_NEAR(dial(w), 172, 0.01);
    w.frames(300);
    EXPECT_NEAR(dial(w), 190, 0.01);
}

TEST(Compass, MissingIndicatorIsLoggedAndSendsNoStartRequest) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    // Cleared before the first frame, so the compass never runs with an indicator. The 3 s that
    // follow go past the time of the first read.
    c.GPSIconIndicator = nullptr;
    w.frames(30, 0.1);
    EXPECT_TRUE(w.platform.location.startRequests.empty());
    EXPECT_TRUE(w.logged("GPSIconIndicator"));
}

// The first fix has no earlier position (0, 0 is none): it gives no course, whether or not its
// error is known; the first move after it does.
struct FirstFixCase {
    const char* name;
    float lat, lon, error;
};

class CompassFirstFixTest : public ::testing::TestWithParam<FirstFixCase> {};

// A course taken from 0, 0 to either city would point north-east and turn the dial, so a heading
// of 0 shows that none was taken. The move north also gives 0; only the move east, with -90,
// proves that courses are being followed.
TEST_P(CompassFirstFixTest, TurnsNothingAndTheNextMoveDoes) {
    HeadlessWorld w;
    auto& c = addCompass(w);
    const auto& p = GetParam();
    w.platform.location.reading = {p.lat, p.lon, 0, p.error, 0};
    // 60 * 0.1 s = 6 s covers the first read and repeated reads of the same place, which must not
    // turn the dial either.
    w.frames(60, 0.1);
    EXPECT_EQ(c.dir, 0);
    EXPECT_NEAR(dial(w), 0, 0.01);
    EXPECT_EQ(indicator(w), onColor) << "the position is current all the same";
    w.platform.location.reading = {p.lat + 0.001f, p.lon, 0, p.error, 0};  // 111 m north
    w.frames(60, 0.1);
    EXPECT_NEAR(c.dir, 0, 0.01);
    w.platform.location.reading = {p.lat + 0.001f, p.lon + 0.001f, 0, p.error, 0};  // east
    w.frames(60, 0.1);
    EXPECT_NEAR(c.dir, -90, 0.01);
}

// Each place comes with an unknown error (0) and a known one (17), since neither may make the
// first fix count as a move.
INSTANTIATE_TEST_SUITE_P(Places, CompassFirstFixTest,
                         ::testing::Values(FirstFixCase{"romeNoError", 41.9f, 12.5f, 0},
                                           FirstFixCase{"romeError17", 41.9f, 12.5f, 17},
                                           FirstFixCase{"tokyoNoError", 35.7f, 139.7f, 0},
                                           FirstFixCase{"tokyoError17", 35.7f, 139.7f, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
