/*
 * Checks how Open-Meteo weather codes turn into icon names, how coordinates turn into a request
 * path, and which base address the configuration gives. A code goes through condition() first, and
 * its result feeds iconCode() with a day or night flag.
 */
#include "weather/open_meteo.hpp"

#include <gtest/gtest.h>

#include "platform/app_config.hpp"

namespace cruscotto {
namespace {

TEST(OpenMeteoCodes, EveryWmoCodeHasItsFamilysPicture) {
    const std::pair<int, const char*> cases[] = {
        {0, "01"},  {1, "02"},  {2, "03"},  {3, "04"},  {45, "50"}, {48, "50"}, {51, "09"},
        {53, "09"}, {55, "09"}, {56, "09"}, {57, "09"}, {61, "10"}, {63, "10"}, {65, "10"},
        {66, "13"}, {67, "13"}, {71, "13"}, {73, "13"}, {75, "13"}, {77, "13"}, {80, "09"},
        {81, "09"}, {82, "09"}, {85, "13"}, {86, "13"}, {95, "11"}, {96, "11"}, {99, "11"}};
    for (auto [code, kind] : cases) {
        auto c = openmeteo::condition(code);
        // ASSERT rather than EXPECT, because the lines below dereference c.
        ASSERT_TRUE(c) << code;
        EXPECT_EQ(openmeteo::iconCode(*c, true), std::string(kind) + "d") << code;
        EXPECT_EQ(openmeteo::iconCode(*c, false), std::string(kind) + "n") << code;
        EXPECT_FALSE(c->name.empty());
    }
    // Both ends and the gaps between known codes: 60 lies between 57 and 61, 98 between 96 and 99,
    // so a mapping that swallowed whole ranges would fail.
    for (int code : {-1, 4, 44, 60, 98, 100}) EXPECT_FALSE(openmeteo::condition(code)) << code;
}

TEST(OpenMeteoCodes, TheQueryEncodesWhatItIsGiven) {
    EXPECT_EQ(openmeteo::query("41.8904", "-12.5"),
              "/v1/forecast?latitude=41.8904&longitude=-12.5"
              "&current=temperature_2m,weather_code,is_day");
    // Left unescaped, this latitude would add a parameter x of its own.
    EXPECT_EQ(
        openmeteo::query("1&x=2", ""),
        "/v1/forecast?latitude=1%26x%3D2&longitude=&current=temperature_2m,weather_code,is_day");
}

TEST(OpenMeteoCodes, TheProviderHasItsOwnDefaultService) {
    AppConfig c;
    EXPECT_EQ(c.weatherServiceEndpoint(), "https://api.openweathermap.org");
    c.weatherProvider = AppConfig::WeatherProvider::openMeteo;
    EXPECT_EQ(c.weatherServiceEndpoint(), "https://api.open-meteo.com");
    // An address set explicitly wins over the provider's default.
    c.weatherServiceUrl = "http://127.0.0.1:8080";
    EXPECT_EQ(c.weatherServiceEndpoint(), "http://127.0.0.1:8080");
}

}  // namespace
}  // namespace cruscotto
