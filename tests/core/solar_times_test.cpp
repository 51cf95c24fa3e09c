// Sunrise, sunset and the ends of civil twilight against published almanac tables: the U.S.
// Naval Observatory's "Sun and Moon Data for One Day" (Atlanta, Tromsø) and the Melbourne
// Planetarium's sky notes (Melbourne), whose times are rounded to the minute; and the polar
// seasons as those tables and Svalbard's own sources give them.
#include "core/solar_times.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace cruscotto {
namespace {

struct AlmanacDay {
    const char* place;
    double latitude, longitude;
    int year, month, day;
    int utcOffsetMinutes;  // of the table's times
    double altitude;
    const char* rising;   // "HH:MM" local, or "above" / "below" for all day
    const char* setting;  // "HH:MM" local, or "-" where rising says the day
};

// The local time of day of an instant, in minutes after midnight.
double localMinutes(double utcSeconds, const AlmanacDay& d) {
    const double minutes = std::fmod(utcSeconds / 60 + d.utcOffsetMinutes, 1440.0);
    return minutes < 0 ? minutes + 1440 : minutes;
}

int minutesOf(const char* hhmm) {
    return std::stoi(std::string(hhmm, 2)) * 60 + std::stoi(hhmm + 3);
}

class AlmanacTest : public ::testing::TestWithParam<AlmanacDay> {};

TEST_P(AlmanacTest, WithinTwoMinutesOfThePublishedTimes) {
    const AlmanacDay& d = GetParam();
    const sun::Crossings c =
        sun::crossings(d.year, d.month, d.day, d.latitude, d.longitude, d.altitude);
    const std::string rising = d.rising;
    if (rising == "above" || rising == "below") {
        EXPECT_EQ(c.alwaysAbove, rising == "above");
        EXPECT_EQ(c.alwaysBelow, rising == "below");
        EXPECT_FALSE(c.rising);
        EXPECT_FALSE(c.setting);
        return;
    }
    ASSERT_TRUE(c.rising && c.setting);
    EXPECT_FALSE(c.alwaysAbove || c.alwaysBelow);
    EXPECT_NEAR(localMinutes(*c.rising, d), minutesOf(d.rising), 2) << "rising";
    EXPECT_NEAR(localMinutes(*c.setting, d), minutesOf(d.setting), 2) << "setting";
}

constexpr double civil = sun::civilTwilight, sunrise = sun::sunriseAltitude;

INSTANTIATE_TEST_SUITE_P(
    Published, AlmanacTest,
    ::testing::Values(
        // USNO, Atlanta (N33.8, W84.4), Sunday 6 September 2009, Eastern Daylight Time.
        AlmanacDay{"Atlanta civil", 33.8, -84.4, 2009, 9, 6, -240, civil, "06:50", "20:21"},
        AlmanacDay{"Atlanta sun", 33.8, -84.4, 2009, 9, 6, -240, sunrise, "07:15", "19:56"},
        // USNO, Tromsø (N69.5, E19.0), 1 April 2014, UT + 1 h.
        AlmanacDay{"Tromso civil", 69.5, 19.0, 2014, 4, 1, 60, civil, "03:46", "19:53"},
        AlmanacDay{"Tromso sun", 69.5, 19.0, 2014, 4, 1, 60, sunrise, "04:50", "18:49"},
        // USNO, Tromsø, 30 April 2014: no civil twilight at all (the sky never darkens).
        AlmanacDay{"Tromso white night", 69.5, 19.0, 2014, 4, 30, 60, civil, "above", "-"},
        AlmanacDay{"Tromso late sun", 69.5, 19.0, 2014, 4, 30, 60, sunrise, "02:29", "20:58"},
        // USNO, Tromsø, 17 May 2014: up at 00:29, down at 23:06; from 18 May to 25 July up.
        AlmanacDay{"Tromso last set", 69.5, 19.0, 2014, 5, 17, 60, sunrise, "00:29", "23:06"},
        AlmanacDay{"Tromso midnight sun", 69.5, 19.0, 2014, 6, 21, 60, sunrise, "above", "-"},
        // Melbourne Planetarium, Melbourne (S37°50', E145°), December 2013, AEDT.
        AlmanacDay{"Melbourne 1st", -37.833, 145.0, 2013, 12, 1, 660, sunrise, "05:52", "20:26"},
        AlmanacDay{"Melbourne 21st", -37.833, 145.0, 2013, 12, 21, 660, sunrise, "05:54", "20:42"},
        // Longyearbyen (N78.22, E15.65): civil polar night from 11 November 2024 to 30 January
        // 2025, the midnight sun in June.
        AlmanacDay{"Longyearbyen polar night", 78.22, 15.65, 2024, 12, 21, 60, civil, "below", "-"},
        AlmanacDay{"Longyearbyen late November", 78.22, 15.65, 2024, 11, 25, 60, civil, "below",
                   "-"},
        AlmanacDay{"Longyearbyen polar day", 78.22, 15.65, 2024, 6, 21, 120, civil, "above", "-"}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.place; *p; ++p)
            if (std::isalnum((unsigned char)*p)) name += *p;
        return name;
    });

TEST(SolarTimes, ElevationCrossesTheAltitudeAtTheCrossings) {
    // Rome, midsummer: dusk and dawn are where the sun passes 6 degrees below the horizon.
    const sun::Crossings c = sun::crossings(2024, 6, 21, 41.9, 12.5, civil);
    ASSERT_TRUE(c.rising && c.setting);
    EXPECT_LT(sun::elevation(*c.setting - 60, 41.9, 12.5), civil + 0.5);
    EXPECT_GT(sun::elevation(*c.setting - 60, 41.9, 12.5), civil);
    EXPECT_LT(sun::elevation(*c.setting + 60, 41.9, 12.5), civil);
    EXPECT_LT(sun::elevation(*c.rising - 60, 41.9, 12.5), civil);
    EXPECT_GT(sun::elevation(*c.rising + 60, 41.9, 12.5), civil);
}

TEST(SolarTimes, NextCrossingIsTheNextDuskOrDawnAndNoneDeepInAPolarSeason) {
    const sun::Crossings today = sun::crossings(2024, 6, 21, 41.9, 12.5, civil);
    const sun::Crossings tomorrow = sun::crossings(2024, 6, 22, 41.9, 12.5, civil);
    // At noon the next is dusk; an hour after dusk the next is tomorrow's dawn.
    EXPECT_EQ(sun::nextCrossing(*today.rising + 6 * 3600, 41.9, 12.5, civil), today.setting);
    EXPECT_EQ(sun::nextCrossing(*today.setting + 3600, 41.9, 12.5, civil), tomorrow.rising);
    // Longyearbyen in December: the next civil dawn comes at the end of January.
    const double december = 1734782400;  // 2024-12-21 12:00 UTC
    const auto dawn = sun::nextCrossing(december, 78.22, 15.65, civil);
    ASSERT_TRUE(dawn);
    EXPECT_NEAR((*dawn - december) / 86400, 39, 2) << "about 29 January";
    EXPECT_FALSE(sun::nextCrossing(december, 78.22, 15.65, civil, 20)) << "none within 20 days";
}

}  // namespace
}  // namespace cruscotto
