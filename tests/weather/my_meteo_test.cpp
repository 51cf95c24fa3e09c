#include "weather/my_meteo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene_object.hpp"
#include "location/compass.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;
namespace fs = std::filesystem;

constexpr const char* key = "0123456789abcdef0123456789abcdef";
constexpr Color cyan{0, 1, 1, 1};

// The station with every object it uses, on scripted services. Resources come from a
// temporary assets folder holding one condition picture, "10d".
class Station : public ::testing::Test {
protected:
    Station() : assets(makeAssets()), w(assets.string()) {
        auto& s = w.platform.config;
        s.weatherIpEchoUrl = "http://ip.test";
        s.weatherGeolocationUrl = "http://geo.test";
        s.weatherServiceUrl = "http://weather.test";
        s.weatherIconUrl = "http://icons.test";
        s.weatherApiKey = key;
        for (auto [service, base] : {std::pair{"ip", s.weatherIpEchoUrl},
                                     {"geo", s.weatherGeolocationUrl},
                                     {"weather", s.weatherServiceUrl},
                                     {"icon", s.weatherIconUrl}})
            w.platform.http.route(service, base);
        w.platform.events.addSecret(key);

        tens = &w.addDigit("DIGIT_TEMP1");
        units = &w.addDigit("DIGIT_TEMP2");
        label = &w.add("Country");
        label->addTextMesh().text = "as the scene has it";
        SceneObject& gps = w.add("GPSIndicator");
        gps.addRenderer();
        compass = &w.attach<Compass>(w.add("ComapssGear"));
        compass->GPSIconIndicator = &gps;
        condition = &w.add("Condition");
        condition->addRenderer();
        indicator = &w.add("Indicator");
        indicator->addRenderer();
        meteo = &w.attach<MY_METEO>(w.add("WEATHER"));
        meteo->myWeatherCondition = condition;
        meteo->networkIconIndicator = indicator;
    }
    ~Station() override { fs::remove_all(assets); }

    static fs::path makeAssets() {
        fs::path dir = fs::temp_directory_path() /
                       ("cruscotto-meteo-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "resources");
        std::ofstream(dir / "resources" / "10d.png") << "picture";
        return dir;
    }

    void answer(const std::string& service, std::string body, long status = 200) {
        w.platform.http.answer(service, {status, std::move(body), ""});
    }
    void fail(const std::string& service, std::string error) {
        w.platform.http.answer(service, {0, "", std::move(error)});
    }
    // One SendRequest run from an address already known, through to its last step.
    void runOnce() {
        if (!w.engine->hasStarted()) w.frames(1);
        if (meteo->currentIP.empty()) meteo->currentIP = "93.184.216.34";
        meteo->SendRequest();
        w.frames(4);
    }
    // The URLs of the GETs issued since the last clear, as their events show them.
    std::vector<std::string> requested(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& line : w.events())
            if (line.starts_with("get: " + prefix)) out.push_back(line.substr(5));
        return out;
    }
    std::string digits() const { return w.shown(*tens) + " " + w.shown(*units); }

    fs::path assets;
    HeadlessWorld w;
    SceneObject* tens;
    SceneObject* units;
    SceneObject* label;
    SceneObject* condition;
    SceneObject* indicator;
    Compass* compass;
    MY_METEO* meteo;
};

TEST_F(Station, StartsDarkAndBlank) {
    w.frames(1);
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    EXPECT_EQ(digits(), "off off");
}

struct TemperatureCase {
    const char* temp;  // as it stands in the reply
    const char* shown;
};

class Temperatures : public Station, public ::testing::WithParamInterface<TemperatureCase> {};

TEST_P(Temperatures, ShowWholeDegreesCelsius) {
    answer("weather", std::string(R"({"main":{"temp":)") + GetParam().temp + "}}");
    runOnce();
    EXPECT_EQ(digits(), GetParam().shown) << GetParam().temp;
    // Whatever the digits show, the steps after them ran.
    EXPECT_EQ(meteo->METEO_timer, 900);
    EXPECT_EQ(label->textMesh()->text, "Country : \nPlace   : ");
    EXPECT_EQ(requested("http://icons.test"),
              std::vector<std::string>{"http://icons.test/img/w/.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Kelvin, Temperatures,
    ::testing::Values(TemperatureCase{"293.15", "2 0"}, TemperatureCase{"273", "0 0"},
                      TemperatureCase{"282", "0 9"}, TemperatureCase{"272.96", "0 0"},
                      TemperatureCase{"293.96", "2 1"}, TemperatureCase{"293.94", "2 0"},
                      // Rounded before it is truncated: -0.96 degrees is -1.0, so "-1".
                      TemperatureCase{"272.04", "- 1"}, TemperatureCase{"264", "- 9"},
                      // Degrees count from 273 K, and are truncated: -4.85 shows -4.
                      TemperatureCase{"268.15", "- 4"}, TemperatureCase{"263.15", "- 9"},
                      // Colder than -9 does not fit: both minus bars.
                      TemperatureCase{"263", "- -"}, TemperatureCase{"240", "- -"},
                      // 100 degrees or more: the first two digits.
                      TemperatureCase{"373.15", "1 0"}, TemperatureCase{"400.15", "1 2"},
                      TemperatureCase{"1e30", "9 9"}, TemperatureCase{"3.4e38", "9 9"},
                      // What does not parse is 0 K.
                      TemperatureCase{R"("warm")", "- -"}, TemperatureCase{"null", "- -"},
                      TemperatureCase{R"("293.15")", "2 0"}));

TEST(MeteoDegrees, AnExactHalfTenthGoesToTheEvenNeighbour) {
    // Quarters of a kelvin are exact halves of a tenth of a degree.
    const std::pair<float, int> cases[] = {{273.25f, 2},  {273.75f, 8},  {274.25f, 12},
                                           {272.75f, -2}, {272.25f, -8}, {273.05f, 0}};
    for (auto [kelvin, tenths] : cases)
        EXPECT_EQ(MY_METEO::roundedTenths(kelvin), tenths) << kelvin;
}

struct EchoCase {
    const char* body;
    const char* ip;
};

TEST(MeteoEcho, TheAddressIsWhatFollowsTheFirstColon) {
    const EchoCase cases[] = {
        {"<html><head><title>Current IP Check</title></head><body>Current IP Address: "
         "93.184.216.34</body></html>",
         " 93.184.216.34"},
        {"Current IP Address: 2001:db8::1<br>", " 2001:db8::1"},
        {"Address:10.0.0.1<", "10.0.0.1"},
        // The first colon of the whole body, not the one of "Address:".
        {"Note: see Address: 1.2.3.4<", " see Address: 1.2.3.4"},
        // No markup: the address ends with its line.
        {"Current IP Address: 1.2.3.4\r\nbye", " 1.2.3.4"},
        {"Current IP Address: 1.2.3.4", " 1.2.3.4"},
        {"Address:", ""},
        {"<html><body>Your IP: 1.2.3.4</body></html>", ""},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(MY_METEO::ipFromEcho(c.body), c.ip) << c.body;
}

TEST_F(Station, AnIpCheckThatFindsTheAddressLightsTheIndicatorAndAsksForTheWeather) {
    meteo->IP_timer = 0.5f;
    answer("ip", "<html><body>Current IP Address: 93.184.216.34</body></html>");
    w.frames(33);
    EXPECT_TRUE(w.logged("IP_TIMER!!!!!"));
    EXPECT_EQ(meteo->currentIP, " 93.184.216.34");
    EXPECT_EQ(meteo->IP_timer, 900);
    EXPECT_EQ(indicator->renderer()->material.color, meteo->onColor);
    // The weather at once, with the address's leading blank encoded.
    EXPECT_EQ(requested("http://geo.test"),
              std::vector<std::string>{"http://geo.test/json.gp?ip=%2093.184.216.34"});

    // Later checks leave the weather to its own timer.
    meteo->IpCheck();
    w.frames(5);
    EXPECT_EQ(requested("http://geo.test").size(), 1u);
}

TEST_F(Station, AnIpCheckWithoutAnAddressDarkensTheIndicatorAndStopsTheWeather) {
    w.frames(1);
    meteo->currentIP = "93.184.216.34";
    meteo->IP_timer = 30;
    answer("ip", "<html><body>Service Unavailable</body></html>");
    meteo->IpCheck();
    w.frames(1);
    EXPECT_EQ(meteo->currentIP, "");
    EXPECT_EQ(meteo->IP_timer, 30);
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    meteo->SendRequest();
    w.frames(3);
    EXPECT_TRUE(requested("http://geo.test").empty());
}

TEST_F(Station, WithNoNetworkAtAllNothingIsShown) {
    meteo->IP_timer = 0.1f;
    meteo->METEO_timer = 0.2f;
    w.frames(30);  // every GET fails with "offline"
    EXPECT_TRUE(w.logged("WWW error: offline"));
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    EXPECT_TRUE(requested("http://geo.test").empty());
    EXPECT_EQ(digits(), "off off");
}

struct QueryCase {
    const char* name;
    const char* geoReply;
    float lat, lon;  // the compass's position
    const char* weatherUrl;
};

class Queries : public Station, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Queries, AskForThePlaceKnownNow) {
    answer("geo", GetParam().geoReply);
    w.frames(1);
    // Between the compass's polls its position stays as set.
    compass->lat = GetParam().lat;
    compass->lon = GetParam().lon;
    runOnce();
    auto asked = requested("http://weather.test");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], GetParam().weatherUrl);
}

const char* noCity = R"({"geoplugin_city":"","geoplugin_latitude":"-33.8690",
                         "geoplugin_longitude":"151.2090"})";

INSTANTIATE_TEST_SUITE_P(
    Geolocation, Queries,
    ::testing::Values(
        QueryCase{"city",
                  R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy",
                      "geoplugin_latitude":"41.8904","geoplugin_longitude":"12.5126"})",
                  45.5f, 9.25f, "http://weather.test/data/2.5/weather?q=Rome&APPID=***"},
        QueryCase{"cityThatNeedsEncoding", R"({"geoplugin_city":"São Paulo & Co #1/2?"})", 0, 0,
                  "http://weather.test/data/2.5/weather?"
                  "q=S%C3%A3o%20Paulo%20%26%20Co%20%231%2F2%3F&APPID=***"},
        // No place name: the device's own position, in the general number format.
        QueryCase{"compass", noCity, 45.4642f, 9.19f,
                  "http://weather.test/data/2.5/weather?lat=45.4642&lon=9.19&APPID=***"},
        QueryCase{"compassGeneralFormat", noCity, 0.0000125f, -73.98571f,
                  "http://weather.test/data/2.5/weather?lat=1.25E-05&lon=-73.98571&APPID=***"},
        // A compass at latitude 0 (no fix): the geolocation's own coordinate texts, as written.
        QueryCase{"compassAtLatitudeZero", noCity, 0, 12.5f,
                  "http://weather.test/data/2.5/weather?lat=-33.8690&lon=151.2090&APPID=***"},
        QueryCase{"coordinateNumbers",
                  R"({"geoplugin_city":"","geoplugin_latitude":45.10,"geoplugin_longitude":7.6E0})",
                  0, 0, "http://weather.test/data/2.5/weather?lat=45.10&lon=7.6E0&APPID=***"},
        QueryCase{"hostileCoordinates",
                  R"({"geoplugin_latitude":"1&q=London","geoplugin_longitude":"2#x"})", 0, 0,
                  "http://weather.test/data/2.5/weather?lat=1%26q%3DLondon&lon=2%23x&APPID=***"},
        QueryCase{"missingKeys", "{}", 0, 0,
                  "http://weather.test/data/2.5/weather?lat=&lon=&APPID=***"}),
    [](auto& info) { return std::string(info.param.name); });

TEST_F(Station, AFailedGeolocationKeepsThePlaceItKnew) {
    meteo->currentCity = "Torino";
    fail("geo", "Could not resolve host: geo.test");
    runOnce();
    EXPECT_TRUE(w.logged("WWW error: Could not resolve host: geo.test"));
    EXPECT_EQ(requested("http://weather.test"),
              std::vector<std::string>{"http://weather.test/data/2.5/weather?q=Torino&APPID=***"});
}

TEST_F(Station, AReadReplyFillsEveryField) {
    answer("geo", R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy",
                      "geoplugin_latitude":"41.8904","geoplugin_longitude":"12.5126"})");
    answer("weather", R"({"coord":{"lon":12.4839,"lat":41.8947},
        "weather":[{"id":803,"main":"Clouds","description":"broken clouds","icon":"04d"}],
        "main":{"temp":290.15,"feels_like":289.6,"pressure":1015,"humidity":63},
        "sys":{"country":"IT","sunrise":1703226980},"name":"Rome","cod":200})");
    runOnce();
    EXPECT_EQ(meteo->currentCountry, "Italy");
    EXPECT_EQ(meteo->currentCityLat, "41.8904");
    EXPECT_EQ(meteo->currentCityLon, "12.5126");
    EXPECT_EQ(meteo->retrievedCountry, "IT");
    EXPECT_EQ(meteo->retrievedCity, "Rome");
    EXPECT_EQ(meteo->conditionID, 803);
    EXPECT_EQ(meteo->conditionName, "broken clouds");
    EXPECT_EQ(meteo->conditionImage, "04d");
    EXPECT_EQ(digits(), "1 7");
    EXPECT_EQ(label->textMesh()->text, "Country : IT\nPlace   : Rome");
    EXPECT_EQ(requested("http://icons.test"),
              std::vector<std::string>{"http://icons.test/img/w/04d.png"});
}

TEST_F(Station, AFailedWeatherRequestStillFetchesThePreviousIcon) {
    w.frames(1);
    meteo->METEO_timer = 30;
    fail("weather", "HTTP/1.1 503");
    runOnce();
    EXPECT_TRUE(w.logged("WWW error: HTTP/1.1 503"));
    // No icon code yet: the path has nothing between "/img/w/" and ".png".
    EXPECT_EQ(requested("http://icons.test").back(), "http://icons.test/img/w/.png");
    EXPECT_EQ(meteo->METEO_timer, 30);

    meteo->conditionImage = "10d";
    runOnce();
    EXPECT_EQ(requested("http://icons.test").back(), "http://icons.test/img/w/10d.png");
    EXPECT_EQ(digits(), "off off");
}

TEST_F(Station, AReplyThatIsNotJsonIsLoggedAndLosesNothing) {
    answer("weather", R"({"main":{"temp":293.15},"weather":[{"icon":"10d"}],"name":"Rome"})");
    runOnce();
    ASSERT_EQ(digits(), "2 0");
    answer("weather", "<html><body><h1>502 Bad Gateway</h1></body></html>");
    answer("geo", "Too many requests");
    meteo->currentCity = "Rome";
    runOnce();
    EXPECT_TRUE(w.logged("MY_METEO: the geolocation reply is not JSON"));
    EXPECT_TRUE(w.logged("MY_METEO: the weather reply is not JSON"));
    EXPECT_EQ(meteo->currentCity, "Rome");
    EXPECT_EQ(digits(), "2 0");
    EXPECT_EQ(meteo->retrievedCity, "Rome");
    EXPECT_EQ(requested("http://icons.test").back(), "http://icons.test/img/w/10d.png");
}

TEST_F(Station, AnIconIsShownOnlyAfterItsDownloadAndOnlyFromTheAppsOwnPictures) {
    auto& material = condition->renderer()->material;
    answer("weather", R"({"weather":[{"icon":"10d"}]})");
    fail("icon", "HTTP/1.1 404");
    runOnce();
    EXPECT_NE(material.color, cyan);
    EXPECT_FALSE(material.mainTexture);

    answer("icon", "\x89PNG...");
    runOnce();
    EXPECT_EQ(material.color, cyan);
    ASSERT_TRUE(material.mainTexture);
    EXPECT_EQ(material.mainTexture->name(), "10d");

    // A code the app has no picture for: tinted, the previous picture stays.
    answer("weather", R"({"weather":[{"icon":"50n"}]})");
    runOnce();
    EXPECT_EQ(meteo->conditionImage, "50n");
    ASSERT_TRUE(material.mainTexture);
    EXPECT_EQ(material.mainTexture->name(), "10d");
}

TEST_F(Station, AHostileIconCodeIsRefused) {
    const std::string codes[] = {"../../../etc/passwd", "01d?x=1", "01d#", "a/b", "01d\n", "%2e%2e",
                                 "abcdefghijklmnopq",   "01 d"};
    w.frames(1);
    for (auto& code : codes) {
        meteo->conditionImage = "10d";
        condition->renderer()->material = {};
        w.clearEvents();
        auto before = requested("http://icons.test").size();
        std::string escaped;
        for (char c : code) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        answer("weather", R"({"main":{"temp":283.15},"weather":[{"icon":")" + escaped + R"("}]})");
        answer("icon", "\x89PNG...");
        runOnce();
        EXPECT_EQ(meteo->conditionImage, "") << code;
        EXPECT_TRUE(w.logged("MY_METEO: refused the icon code")) << code;
        EXPECT_EQ(requested("http://icons.test").size(), before) << code;
        EXPECT_NE(condition->renderer()->material.color, cyan) << code;
        // The rest of the reply is shown.
        EXPECT_EQ(digits(), "1 0") << code;
    }
    // Up to 16 letters, digits, "-" and "_" are a code.
    EXPECT_TRUE(MY_METEO::acceptableIconCode("abcdefghijklmn-_"));
}

TEST_F(Station, TheKeyIsSentButNeverShown) {
    fail("weather", std::string("HTTP/1.1 401 for /data/2.5/weather?APPID=") + key);
    runOnce();
    EXPECT_TRUE(w.logged("WWW error: HTTP/1.1 401 for /data/2.5/weather?APPID=***"));
    for (auto& line : w.events()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(Station, RunsOverlapAndEachGoesToItsEnd) {
    answer("weather", R"({"weather":[{"icon":"10d"}]})");
    w.frames(1);
    meteo->currentIP = "93.184.216.34";
    meteo->SendRequest();
    w.frames(1);
    meteo->SendRequest();
    w.frames(5);
    EXPECT_EQ(requested("http://geo.test").size(), 2u);
    EXPECT_EQ(requested("http://weather.test").size(), 2u);
    EXPECT_EQ(requested("http://icons.test").size(), 2u);
}

TEST_F(Station, TheWeatherTimerRunsAtItsOwnPeriod) {
    meteo->METEO_timer = 1;
    meteo->currentIP = "93.184.216.34";
    answer("weather", R"({"main":{"temp":283.15}})");
    w.frames(59);
    EXPECT_TRUE(requested("http://geo.test").empty());
    w.frames(2);
    EXPECT_EQ(requested("http://geo.test").size(), 1u);
    // The reply sets 900 s, from the next reload on: the countdown running now stays at 1 s.
    w.frames(62);
    EXPECT_EQ(meteo->METEO_timer, 900);
    EXPECT_EQ(requested("http://geo.test").size(), 2u);
}

class BareStation : public ::testing::Test {
protected:
    HeadlessWorld w;
};

TEST_F(BareStation, MissingSceneObjectsAreLoggedAndTheRestWorks) {
    auto& meteo = w.attach<MY_METEO>(w.add("WEATHER"));
    w.platform.http.route("weather", w.platform.config.weatherServiceUrl);
    w.platform.http.answer("weather",
                           {200, R"({"main":{"temp":283.15},"weather":[{"icon":"10d"}]})", ""});
    w.frames(1);
    auto lines = w.logLines();
    for (const char* part :
         {"no digit \"DIGIT_TEMP1\"", "no digit \"DIGIT_TEMP2\"", "no compass on \"ComapssGear\"",
          "networkIconIndicator has no renderer", "myWeatherCondition has no renderer"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto& l) {
            return l.find(part) != std::string::npos;
        })) << part;
    meteo.currentIP = "1.2.3.4";
    meteo.METEO_timer = 5;
    meteo.SendRequest();
    w.frames(4);
    EXPECT_EQ(meteo.conditionImage, "10d");
    EXPECT_EQ(meteo.METEO_timer, 900);
}

}  // namespace
}  // namespace cruscotto
