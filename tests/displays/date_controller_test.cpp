/*
 * Runs a DateController in a headless world and reads back what it draws: eight digits for day,
 * month and year, and a picture for the day of the week. Each test builds a DateRig with the
 * pictures it needs, sets the language and the clock, and only then runs a frame, so that the
 * first frame already sees them. The results come from the scene's renderers and the platform's
 * log, not from the controller.
 */
#include "displays/date_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer.hpp"
#include "tests/support/asset_dir.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

using testing::AssetDir;
using testing::HeadlessWorld;

// Members are built in the order they are declared: the asset directory before the world that
// takes its path, and the Date object before the controller attached to it.
struct DateRig {
    AssetDir assets;
    HeadlessWorld w{assets.path()};
    SceneObject& date = w.add("Date");
    DateController& controller = w.attach<DateController>(date);
    SceneObject& dayPicture = w.add("DayOfWeek");

    explicit DateRig(const std::vector<std::string>& pictures) : assets(pictures) {
        // The digits become children 0 to 7 of Date, which is how shown() finds them again.
        for (int i = 0; i < 8; ++i) w.addDigit("DateDigit" + std::string(1, char('0' + i)), &date);
        dayPicture.addRenderer();
        controller.dayOfWeek = &dayPicture;
    }
    std::string shown() const {
        std::string s;
        for (int i = 0; i < 8; ++i) s += (i ? " " : "") + w.shown(date.child(i));
        return s;
    }
    // Gives "-" for a renderer without a texture, so a cleared picture can be compared like a
    // name.
    std::string picture() const {
        auto t = dayPicture.renderer()->material.mainTexture;
        return t ? t->name() : "-";
    }
};

// Days count from Sunday as 0: Thursday 7 March 2024 expects w4, Monday 8 April 2024 expects w1.
const std::vector<std::string> allDays = {"w0_en", "w1_en", "w2_en", "w3_en", "w4_en",
                                          "w5_en", "w6_en", "w0_it", "w1_it", "w2_it",
                                          "w3_it", "w4_it", "w5_it", "w6_it"};

struct LanguageCase {
    const char* language;
    const char* picture;
    const char* logLine;
};

class DateShows : public ::testing::TestWithParam<LanguageCase> {};

// German has no pictures of its own here and expects the English picture and log line.
TEST_P(DateShows, DayMonthYearAndTheDayOfWeekInTheSystemLanguage) {
    const LanguageCase& c = GetParam();
    DateRig r(allDays);
    r.w.platform.device.language = c.language;
    r.w.platform.clock.set(2024, 3, 7, 12, 0, 0);  // a Thursday
    r.w.frames(1);
    EXPECT_EQ(r.shown(), "0 7 0 3 2 0 2 4");
    EXPECT_EQ(r.picture(), c.picture);
    EXPECT_EQ(r.w.logLines(), std::vector<std::string>{c.logLine});
    // Nothing changes for the rest of the day.
    r.w.clearEvents();
    r.w.frames(3, 60);
    EXPECT_TRUE(r.w.events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateShows,
    ::testing::Values(LanguageCase{"en", "w4_en", "VVV::: This system is in English. "},
                      LanguageCase{"de", "w4_en", "VVV::: This system is in English. "},
                      LanguageCase{"it", "w4_it", "VVV::: This system is in Italian. "}));

TEST(DateController, AMissingDayPictureLeavesNoTextureButTheDigitsAreDrawn) {
    DateRig r({"w4_en"});
    // Without a texture to begin with, "-" would not show that the controller takes the old one
    // away.
    r.dayPicture.renderer()->material.mainTexture = std::make_shared<Texture>("scene's own");
    r.w.platform.device.language = "it";
    r.w.platform.clock.set(2024, 3, 7, 12, 0, 0);
    r.w.frames(1);
    EXPECT_EQ(r.picture(), "-");
    EXPECT_EQ(r.shown(), "0 7 0 3 2 0 2 4");
}

// The same day number in another month is no change: from 7 March to 7 April the digits keep month
// 03, and 8 April brings in both the new day and month 04.
TEST(DateController, ComparesTheDayOfTheMonthOnly) {
    DateRig r(allDays);
    r.w.platform.clock.set(2024, 3, 7, 12, 0, 0);
    r.w.frames(1);
    r.w.platform.clock.set(2024, 4, 7, 12, 0, 0);  // resumed a month later
    r.w.frames(1);
    EXPECT_EQ(r.shown(), "0 7 0 3 2 0 2 4");
    r.w.platform.clock.set(2024, 4, 8, 0, 0, 0);
    r.w.frames(1);
    EXPECT_EQ(r.shown(), "0 8 0 4 2 0 2 4");
    EXPECT_EQ(r.picture(), "w1_en");
}

}  // namespace
}  // namespace cruscotto
