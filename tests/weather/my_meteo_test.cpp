/*
 * Drives the weather station component MY_METEO in a headless scene with scripted HTTP replies,
 * and checks what it requests, shows, logs and keeps. A full run chains geolocation, weather and
 * icon, and each answer comes a frame after its request, so a test scripts the replies, steps
 * frames, then reads the events and the scene. The Station fixture builds that scene; derived
 * fixtures add a cache folder for a second start, or the Open-Meteo provider. A frame lasts a
 * sixtieth of a second unless a test passes a longer step, as the timer tests do.
 */
#include "weather/my_meteo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "displays/digit_controller.hpp"
#include "engine/scene_object.hpp"
#include "location/compass.hpp"
#include "platform/cache.hpp"
#include "tests/support/headless_world.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "weather/kept_weather.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;
namespace fs = std::filesystem;
using KeptEntry = KeptWeather;  // before the fixture of that name

// The same constant is the configured key and the secret registered with the events, which is why
// the expected URLs below hold "***" where the key stands.
constexpr const char* key = "0123456789abcdef0123456789abcdef";
// The tint a condition picture gets once its icon download has succeeded; tests read it as the
// sign that the last step of a run was reached.
constexpr Color cyan{0, 1, 1, 1};
constexpr Color white{1, 1, 1, 1};  // a digit's lit colour, as the fixture makes it

// The station with every object it uses, on scripted services. Resources come from a
// temporary assets folder holding one condition picture, "10d".
class Station : public ::testing::Test {
protected:
    // The assets folder must exist before the world is built on it. Members are initialised in the
    // order they are declared, so assets has to stay declared ahead of w.
    Station() : assets(makeAssets()), w(assets.string()) {
        auto& s = w.platform.config;
        s.weatherIpEchoUrl = "http://ip.test";
        s.weatherGeolocationUrl = "http://geo.test";
        s.weatherServiceUrl = "http://weather.test";
        s.weatherIconUrl = "http://icons.test";
        s.weatherApiKey = key;
        // Each service gets a short name tied to its base URL; answer() and fail() use these
        // names, so a reply can be scripted without repeating the URL. Only the first pair spells
        // out its type, and the others take it from there.
        for (auto [service, base] : {std::pair{"ip", s.weatherIpEchoUrl},
                                     {"geo", s.weatherGeolocationUrl},
                                     {"weather", s.weatherServiceUrl},
                                     {"icon", s.weatherIconUrl}})
            w.platform.http.route(service, base);
        // From here on the key is masked in the recorded events. TheKeyIsSentButNeverShown and the
        // URLs in the query cases depend on it.
        w.platform.events.addSecret(key);

        // The station finds its digits by these object names, and the compass under the exact
        // spelling "ComapssGear"; BareStation shows the messages logged when they are absent.
        // Changing a name here would leave the station without that object.
        tens = &w.addDigit("DIGIT_TEMP1");
        units = &w.addDigit("DIGIT_TEMP2");
        label = &w.add("Country");
        // A text that differs from what the station writes, so a check of the label can't pass on
        // its initial content.
        label->addTextMesh().text = "as the scene has it";
        SceneObject& gps = w.add("GPSIndicator");
        gps.addRenderer();
        compass = &w.attach<Compass>(w.add("ComapssGear"));
        compass->GPSIconIndicator = &gps;
        condition = &w.add("Condition");
        condition->addRenderer();
        indicator = &w.add("Indicator");
        indicator->addRenderer();
        // The station is attached before the first frame has run, so tests can still change the
        // configuration, timers or scene objects and have its start see them.
        meteo = &w.attach<MY_METEO>(w.add("WEATHER"));
        meteo->myWeatherCondition = condition;
        meteo->networkIconIndicator = indicator;
    }
    ~Station() override { fs::remove_all(assets); }

    // Static because it runs from the constructor's initialiser list, before the fixture has any
    // members to use.
    static fs::path makeAssets() {
        fs::path dir = fs::temp_directory_path() /
                       ("cruscotto-meteo-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A parameterised test's name contains a slash, as in "AskForThePlaceKnownNow/city", so
        // the path can have one more level than it seems to; create_directories makes the parents
        // too.
        fs::create_directories(dir / "resources");
        // The content is not a real PNG. The tests compare the texture's name, so only the
        // presence of the file under "10d" matters.
        std::ofstream(dir / "resources" / "10d.png") << "picture";
        return dir;
    }

    // A scripted reply stays in force until the next answer() or fail() for the same service, so
    // one call can serve many requests. A service with no script fails with "offline".
    void answer(const std::string& service, std::string body, long status = 200) {
        w.platform.http.answer(service, {status, std::move(body), ""});
    }
    // Status 0 with an error text stands for a request that got no usable reply; the station logs
    // the text after "WWW error: ".
    void fail(const std::string& service, std::string error) {
        w.platform.http.answer(service, {0, "", std::move(error)});
    }
    // One SendRequest run from an address already known, through to its last step.
    void runOnce() {
        // The component starts on the first frame, and that is when it looks up the objects it
        // shows things on. SendRequest must come after that.
        if (!w.engine->hasStarted()) w.frames(1);
        // Without an address the default provider asks for nothing, so one is supplied. An address
        // the test has set itself is kept.
        if (meteo->currentIP.empty()) meteo->currentIP = "93.184.216.34";
        meteo->SendRequest();
        // Geolocation, weather and icon are asked one after the other and each takes a frame to be
        // answered, so four frames carry the run through to the end.
        w.frames(4);
    }
    // The URLs of the GETs issued since the last clear, as their events show them.
    std::vector<std::string> requested(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& line : w.events())
            if (line.starts_with("get: " + prefix)) out.push_back(line.substr(5));
        return out;
    }
    // Joins what the two digits show: "2 0" is 20 degrees, "- 4" is -4, and "off off" means both
    // are blank.
    std::string digits() const { return w.shown(*tens) + " " + w.shown(*units); }

    // Declared first so that it is initialised before w, which is built from its path.
    fs::path assets;
    HeadlessWorld w;
    // These pointers refer to objects made through w and are not deleted by the fixture.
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

// The temp text is pasted into the JSON as it stands, so a case can be a bare number, null, or a
// quoted string that brings its own quotes.
struct TemperatureCase {
    const char* temp;  // as it stands in the reply
    const char* shown;
};

class Temperatures : public Station, public ::testing::WithParamInterface<TemperatureCase> {};

TEST_P(Temperatures, ShowWholeDegreesCelsius) {
    // The geolocation has no script here and fails, yet the weather is still requested, so the
    // case rests on the weather reply alone.
    answer("weather", std::string(R"({"main":{"temp":)") + GetParam().temp + "}}");
    runOnce();
    EXPECT_EQ(digits(), GetParam().shown) << GetParam().temp;
    // Whatever the digits show, the steps after them ran.
    EXPECT_EQ(meteo->METEO_timer, 900);
    EXPECT_EQ(label->textMesh()->text, "Country : \nPlace   : ");
    // The reply names no icon, so the request goes out with an empty code between "/img/w/" and
    // ".png".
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
                      // 60 degrees is the hottest plausible reading; above it, and below
                      // -90, a reading counts as unreadable: 0 K.
                      TemperatureCase{"333", "6 0"}, TemperatureCase{"333.04", "6 0"},
                      TemperatureCase{"333.06", "- -"}, TemperatureCase{"1273.09", "- -"},
                      TemperatureCase{"1e30", "- -"}, TemperatureCase{"3.4e38", "- -"},
                      // What does not parse is 0 K.
                      TemperatureCase{R"("warm")", "- -"}, TemperatureCase{"null", "- -"},
                      TemperatureCase{R"("293.15")", "2 0"}));

// Halves round to the even tenth in both directions: 273.25 is 2.5 tenths and gives 2, 273.75 is
// 7.5 and gives 8, and 272.25 is -7.5 and gives -8. Rounding halves away from zero would turn the
// first into 3.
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
    // Half a second is 30 frames; the 33 stepped below leave three for the answer to arrive and
    // the geolocation request to follow from it.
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
    // An address is set first, so the test shows that a reply without one clears it rather than
    // that it was never there.
    meteo->currentIP = "93.184.216.34";
    meteo->IP_timer = 30;
    answer("ip", "<html><body>Service Unavailable</body></html>");
    meteo->IpCheck();
    w.frames(1);
    EXPECT_EQ(meteo->currentIP, "");
    EXPECT_EQ(meteo->IP_timer, 30);
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    // With the address emptied, even a direct call to SendRequest must issue no geolocation
    // request.
    meteo->SendRequest();
    w.frames(3);
    EXPECT_TRUE(requested("http://geo.test").empty());
}

TEST_F(Station, WithNoNetworkAtAllNothingIsShown) {
    // The timers run out after 6 and 12 frames, so both the check and the weather update come due
    // within the 30 frames stepped.
    meteo->IP_timer = 0.1f;
    meteo->METEO_timer = 0.2f;
    w.frames(30);  // every GET fails with "offline"
    EXPECT_TRUE(w.logged("WWW error: offline"));
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    EXPECT_TRUE(requested("http://geo.test").empty());
    EXPECT_EQ(digits(), "off off");
}

// One row gives a geolocation reply and a compass position, and the single weather URL they must
// lead to. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct QueryCase {
    const char* name;
    const char* geoReply;
    float lat, lon;  // the compass's position
    const char* weatherUrl;
};

class Queries : public Station, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Queries, AskForThePlaceKnownNow) {
    answer("geo", GetParam().geoReply);
    // The first frame has to run before the position is set, because the compass polls as it
    // starts and could replace the values written here.
    w.frames(1);
    // Between the compass's polls its position stays as set.
    compass->lat = GetParam().lat;
    compass->lon = GetParam().lon;
    runOnce();
    auto asked = requested("http://weather.test");
    // The URL is read by index below, so the test has to stop here if the number of requests is
    // not exactly one.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], GetParam().weatherUrl);
}

// An empty city forces the choice between positions. The coordinates are strings, which lets the
// cases check that their text, such as the final zero of "-33.8690", goes into the URL unchanged.
const char* noCity = R"({"geoplugin_city":"","geoplugin_latitude":"-33.8690",
                         "geoplugin_longitude":"151.2090"})";

// A city name wins over any position, so the first case ignores the compass at 45.5, 9.25. Without
// a city the compass is used unless its latitude is 0, and then the geolocation's own coordinates
// are. Whatever comes from the reply is percent-encoded: in "1&q=London" the "&" and "=" become
// %26 and %3D, so the text stays the value of lat and can't add a second parameter.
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
    // The city is set by hand to stand for one learnt earlier. The failed geolocation must neither
    // clear it nor stop the run, so the weather is asked for Torino.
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
    // The current... fields come from the geolocation and the retrieved... fields from the weather
    // reply, which is why one country reads "Italy" and the other "IT". The label is built from
    // the weather reply's values.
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
    // The first frame runs before the timer is set, so the component's start is over by the time
    // the test gives it a value.
    w.frames(1);
    meteo->METEO_timer = 30;
    fail("weather", "HTTP/1.1 503");
    runOnce();
    EXPECT_TRUE(w.logged("WWW error: HTTP/1.1 503"));
    // No icon code yet: the path has nothing between "/img/w/" and ".png".
    EXPECT_EQ(requested("http://icons.test").back(), "http://icons.test/img/w/.png");
    EXPECT_EQ(meteo->METEO_timer, 30);

    // With a code in place, the icon step after a failed weather request asks for that code again,
    // while the digits stay blank because no temperature has ever arrived.
    meteo->conditionImage = "10d";
    runOnce();
    EXPECT_EQ(requested("http://icons.test").back(), "http://icons.test/img/w/10d.png");
    EXPECT_EQ(digits(), "off off");
}

TEST_F(Station, AReplyThatIsNotJsonIsLoggedAndLosesNothing) {
    // A good reply comes first, so there is something to lose: 20 degrees, the city and the icon
    // code must all survive the two replies that follow.
    answer("weather", R"({"main":{"temp":293.15},"weather":[{"icon":"10d"}],"name":"Rome"})");
    runOnce();
    ASSERT_EQ(digits(), "2 0");
    // This arrives with status 200, so it is the parsing that has to reject it, not the check for
    // a failed request.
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
    // The weather reply alone changes neither tint nor texture; both wait for the icon request to
    // succeed.
    EXPECT_NE(material.color, cyan);
    EXPECT_FALSE(material.mainTexture);

    // The downloaded bytes are not what is shown. Their arrival only permits the change, and the
    // texture is the app's own "10d".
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

// An icon code goes into a URL and into the name of a picture, so one with slashes, dots, query
// characters, blanks, "%" or more than 16 characters is dropped. "abcdefghijklmnopq" has 17
// letters and fails on length alone.
TEST_F(Station, AHostileIconCodeIsRefused) {
    const std::string codes[] = {"../../../etc/passwd", "01d?x=1", "01d#", "a/b", "01d\n", "%2e%2e",
                                 "abcdefghijklmnopq",   "01 d"};
    w.frames(1);
    for (auto& code : codes) {
        // Each round starts with an accepted code, an unpainted material and no events, so an
        // empty code, a missing tint and the log line can only come from this round's reply.
        meteo->conditionImage = "10d";
        condition->renderer()->material = {};
        w.clearEvents();
        auto before = requested("http://icons.test").size();
        std::string escaped;
        // JSON does not allow a raw line break inside a string. Written as \n it keeps the reply
        // valid, so the code reaches the check instead of failing in the parser.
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

// 999.94 degrees showed "99": a reading no weather on Earth gives is what an unreadable one is.
TEST_F(Station, AnImplausibleTemperatureIsReadAsUnreadableAndNamedOnTheLog) {
    answer("weather", R"({"main":{"temp":1273.09},"weather":[{"icon":"10d"}],"name":"Rome"})");
    runOnce();
    // Only the temperature is rejected. The city is still taken and the next update is still set
    // to 900 s, because the reply itself was good.
    EXPECT_EQ(digits(), "- -");
    EXPECT_EQ(meteo->retrievedCity, "Rome");
    EXPECT_EQ(meteo->METEO_timer, 900);
    EXPECT_TRUE(
        w.logged("MY_METEO: the weather reply's temperature \"1273.09\" K is not "
                 "plausible (-90 to 60 degrees C); it is read as an unreadable one, 0 K"));
    // What does not parse stays silent, as before.
    w.clearEvents();
    answer("weather", R"({"main":{"temp":"warm"}})");
    runOnce();
    EXPECT_FALSE(w.logged("is not plausible"));
}

TEST_F(Station, TheKeyIsSentButNeverShown) {
    // The key is placed in the server's error text, a path into the log that does not pass through
    // the station's own URLs.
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
    // The second run starts a frame into the first, while that one is still under way. Neither
    // cancels nor replaces the other, so every service is asked twice.
    meteo->SendRequest();
    w.frames(5);
    EXPECT_EQ(requested("http://geo.test").size(), 2u);
    EXPECT_EQ(requested("http://weather.test").size(), 2u);
    EXPECT_EQ(requested("http://icons.test").size(), 2u);
}

TEST_F(Station, TheWeatherTimerRunsAtItsOwnPeriodThenCountsFromTheReply) {
    meteo->METEO_timer = 1;
    meteo->currentIP = "93.184.216.34";
    // Scripted this way no IP check comes due, and a failed one would clear the address that the
    // weather update needs.
    meteo->IP_timer = 1e6;  // no check to empty the address
    answer("weather", R"({"main":{"temp":283.15}})");
    // At sixty frames a second, 59 frames fall just short of the 1 s timer and two more pass it.
    w.frames(59);
    EXPECT_TRUE(requested("http://geo.test").empty());
    w.frames(2);
    EXPECT_EQ(requested("http://geo.test").size(), 1u);
    // The reply sets 900 s, counted from the reply: nothing more at the scene's 1 s.
    w.frames(120);
    EXPECT_EQ(meteo->METEO_timer, 900);
    EXPECT_EQ(requested("http://geo.test").size(), 1u);
    // About 2 s of the 900 have gone by already, so 899 frames of 1 s take the wait just past its
    // end and bring exactly one more request.
    w.frames(899, 1.0);
    EXPECT_EQ(requested("http://geo.test").size(), 2u);
}

// The times of the GETs to a URL prefix over a stretch of frames of dt seconds each.
std::vector<double> askedAt(HeadlessWorld& w, const std::string& prefix, double seconds,
                            double dt) {
    std::vector<double> at;
    double now = 0;
    // The count starts at zero on each call, so requests still in the event list would be recorded
    // in the first frame. Callers clear the events before they call this a second time.
    size_t seen = 0;
    for (int i = 0; i < int(seconds / dt); ++i) {
        w.frames(1, dt);
        now += dt;
        size_t n = 0;
        for (auto& line : w.events()) n += line.starts_with("get: " + prefix);
        // Requests issued within one frame all get the time at which that frame ended.
        for (; seen < n; ++seen) at.push_back(now);
    }
    return at;
}

// The list is one shorter than the times given, and is empty for fewer than two requests.
std::vector<double> gaps(const std::vector<double>& times) {
    std::vector<double> out;
    for (size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
    return out;
}

void expectGaps(const std::vector<double>& got, const std::vector<double>& want, double dt) {
    // A mismatch in length ends the comparison here, since the loop below would otherwise read
    // past the end of the shorter list. ASSERT returns from this helper only, not from the test
    // that called it.
    ASSERT_EQ(got.size(), want.size());
    // Each wait counts from the answer, which comes a frame after the request.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i] + dt, dt * 1.01) << i;
}

TEST_F(Station, IpChecksThatFindNoAddressWaitLongerEachTimeAndAnAddressGivesTheFullPeriod) {
    // The first check keeps the scene's 3 s; the growing waits begin only once a check has failed.
    meteo->IP_timer = 3;
    const double dt = 0.5;
    // Offline: every GET fails.
    std::vector<double> at = askedAt(w, "http://ip.test", 4000, dt);
    ASSERT_FALSE(at.empty());
    EXPECT_NEAR(at[0], 3, dt);
    // The wait doubles from 30 s and stops at 900, as 480 doubled would be 960. The first check at
    // 3 s and the eight waits add up to 3633 s, and the next would fall after 4533 s, outside the
    // 4000 s stepped.
    expectGaps(gaps(at), {30, 60, 120, 240, 480, 900, 900, 900}, dt);
    // The network comes: the next check finds the address, and the one after waits 900 s.
    answer("ip", "Current IP Address: 93.184.216.34<br>");
    w.clearEvents();
    at = askedAt(w, "http://ip.test", 2000, dt);
    expectGaps(gaps(at), {900}, dt);
    EXPECT_EQ(meteo->IP_timer, 900);
    // Gone again: from 30 s again.
    fail("ip", "Could not resolve host: ip.test");
    w.clearEvents();
    at = askedAt(w, "http://ip.test", 1900, dt);
    expectGaps(gaps(at), {30, 60, 120, 240, 480}, dt);
}

TEST_F(Station, WeatherUpdatesThatGetNoReplyWaitLongerEachTime) {
    meteo->METEO_timer = 5;
    meteo->currentIP = "93.184.216.34";
    meteo->IP_timer = 1e6;            // no check to empty the address
    fail("weather", "HTTP/1.1 401");  // a refused key
    const double dt = 0.5;
    // A first request near 5 s and waits of 30, 60, 120, 240 and 480 s end near 935 s, so all five
    // gaps fit in the 1000 s stepped.
    std::vector<double> at = askedAt(w, "http://weather.test", 1000, dt);
    ASSERT_FALSE(at.empty());
    EXPECT_NEAR(at[0], 5 + dt, 2 * dt) << "after the geolocation's frame";
    expectGaps(gaps(at), {30, 60, 120, 240, 480}, dt);
    // The sixth wait has been set by now and stands at the limit, though it has not run out yet.
    EXPECT_EQ(meteo->METEO_timer, 900);
}

class BareStation : public ::testing::Test {
protected:
    // Nothing is prepared beyond an empty world, so a test adds only the objects it needs.
    HeadlessWorld w;
};

TEST_F(BareStation, MissingSceneObjectsAreLoggedAndTheRestWorks) {
    auto& meteo = w.attach<MY_METEO>(w.add("WEATHER"));
    // Only the weather has a route and a reply. The geolocation and icon requests fail, and the
    // run must still go on past them.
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
    // A value other than 900, so the check at the end proves that the reply was handled despite
    // the missing objects.
    meteo.METEO_timer = 5;
    meteo.SendRequest();
    w.frames(4);
    EXPECT_EQ(meteo.conditionImage, "10d");
    EXPECT_EQ(meteo.METEO_timer, 900);
}

}  // namespace
}  // namespace cruscotto

namespace cruscotto {
namespace {

TEST_F(Station, NoPictureStandsForAWeatherNotKnownYet) {
    w.frames(1);
    // The condition object is hidden from the first frame on. It is made active when an icon has
    // been downloaded, so a weather reply with a failed icon still shows nothing.
    EXPECT_FALSE(condition->activeSelf());
    answer("weather", R"({"main":{"temp":283.15},"weather":[{"icon":"10d"}]})");
    fail("icon", "HTTP/1.1 404");
    runOnce();
    EXPECT_FALSE(condition->activeSelf()) << "no picture yet: nothing shows";
    answer("icon", "\x89PNG...");
    runOnce();
    EXPECT_TRUE(condition->activeSelf());
    ASSERT_TRUE(condition->renderer()->material.mainTexture);
    EXPECT_EQ(condition->renderer()->material.mainTexture->name(), "10d");
}

// Degrees on three digits where the scene has "DIGIT_TEMP0", in either unit.
struct DegreesCase {
    const char* temp;  // kelvins, as the reply has them
    bool fahrenheit;
    bool hundreds;  // the scene has the third digit
    const char* shown;
};

// Uses the Station scene and adds a third digit only for the cases that ask for one.
class Degrees : public Station, public ::testing::WithParamInterface<DegreesCase> {};

TEST_P(Degrees, ShowWhatTheDigitsCanHold) {
    const DegreesCase& c = GetParam();
    // The digit and the unit are set before runOnce steps the first frame, so both are in place
    // when the station starts.
    SceneObject* third = c.hundreds ? &w.addDigit("DIGIT_TEMP0") : nullptr;
    if (c.fahrenheit) w.platform.config.units.temperature = UnitsConfig::Temperature::fahrenheit;
    answer("weather", std::string(R"({"main":{"temp":)") + c.temp + "}}");
    runOnce();
    EXPECT_EQ((third ? w.shown(*third) + " " : std::string()) + digits(), c.shown)
        << c.temp << (c.fahrenheit ? " F" : " C");
}

// Fahrenheit is worked out from the rounded Celsius and then truncated: 240 K is -33.0 C, -27.4 F,
// shown as "- 2 7"; 255 K is -18.0 C, -0.4 F, shown as a plain zero. The plausible range is tested
// in Celsius first: 150 K is -123 C and counts as 0 K, whose -459 F does not fit. 183 K is exactly
// -90 and is shown, while 182.94 rounds to -90.1 and is not.
INSTANTIATE_TEST_SUITE_P(
    Units, Degrees,
    ::testing::Values(
        // Fahrenheit from the rounded tenths of Celsius: 37.0 is 98.6, 38.0 is 100.4.
        DegreesCase{"310", true, true, "off 9 8"}, DegreesCase{"311", true, true, "1 0 0"},
        DegreesCase{"273", true, true, "off 3 2"}, DegreesCase{"255", true, true, "off 0 0"},
        DegreesCase{"250", true, true, "off - 9"}, DegreesCase{"240", true, true, "- 2 7"},
        DegreesCase{"200", true, true, "- 9 9"}, DegreesCase{"150", true, true, "- - -"},
        DegreesCase{"1e30", true, true, "- - -"}, DegreesCase{"333", true, true, "1 4 0"},
        // Without the third digit, as two digits can: the first two, or both minus bars.
        DegreesCase{"311", true, false, "1 0"}, DegreesCase{"240", true, false, "- -"},
        // Celsius keeps its two digits; the third digit holds -10 to -90, the coldest plausible.
        DegreesCase{"300", false, true, "off 2 7"}, DegreesCase{"333", false, true, "off 6 0"},
        DegreesCase{"260", false, true, "- 1 3"}, DegreesCase{"268.15", false, true, "off - 4"},
        DegreesCase{"183", false, true, "- 9 0"}, DegreesCase{"182.94", false, true, "- - -"},
        DegreesCase{"170", false, true, "- - -"}));

// The station of a second run over the first one's cache folder.
class KeptWeather : public Station {
protected:
    // Set before the first frame, so the station both reads from and writes to this folder, and a
    // second world given the same path finds what it left.
    void SetUp() override { w.platform.cacheFolder.setDirectory(cacheDir.path); }
    void showAReply() {
        // The clock's time is kept with the weather. The ages, and the "21.06 14:05" the label
        // shows for an old one, are counted from here.
        w.platform.clock.set(2024, 6, 21, 14, 5, 0);
        answer("geo", R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy"})");
        answer("weather", R"({"weather":[{"id":500,"description":"light rain","icon":"10d"}],
                             "main":{"temp":290.15},"sys":{"country":"IT"},"name":"Rome"})");
        answer("icon", "\x89PNG...");
        runOnce();
        ASSERT_EQ(digits(), "1 7");
    }
    testing::TempDir cacheDir;
};

TEST_F(KeptWeather, TheLastWeatherShowsAtTheNextStartAndIsMarkedOldAfterAnHour) {
    showAReply();
    for (auto [minutes, old] : {std::pair{30, false}, {61, true}}) {
        // A new world over the same assets and cache folder stands for the next start of the
        // program. No reply is scripted in it, so whatever it shows comes from the cache.
        HeadlessWorld next(assets.string());
        next.platform.cacheFolder.setDirectory(cacheDir.path);
        // 30 minutes give 14:35. 61 minutes give 14 + 1 hours and 5 + 1 minutes, 15:06, just past
        // the hour after which a weather counts as old.
        next.platform.clock.set(2024, 6, 21, 14 + minutes / 60, 5 + minutes % 60, 0);
        auto& tens = next.addDigit("DIGIT_TEMP1");
        auto& units = next.addDigit("DIGIT_TEMP2");
        auto& place = next.add("Country");
        place.addTextMesh();
        auto& picture = next.add("Condition");
        picture.addRenderer();
        auto& station = next.attach<MY_METEO>(next.add("WEATHER"));
        station.myWeatherCondition = &picture;
        next.frames(2);  // the kept weather is read off the frame
        EXPECT_EQ(next.shown(tens) + " " + next.shown(units), "1 7") << minutes;
        EXPECT_EQ(station.conditionImage, "10d");
        EXPECT_EQ(station.weatherOld, old) << minutes;
        EXPECT_TRUE(picture.activeSelf());
        ASSERT_TRUE(picture.renderer()->material.mainTexture);
        EXPECT_EQ(picture.renderer()->material.mainTexture->name(), "10d");
        EXPECT_EQ(picture.renderer()->material.color, old ? station.oldColor : cyan);
        EXPECT_EQ(place.textMesh()->text.get(),
                  old ? "Updated : 21.06 14:05\nPlace   : Rome" : "Country : IT\nPlace   : Rome")
            << minutes;
        // Age is shown by colour as well as by text: the digits' lit colour turns to oldColor
        // along with the picture's tint.
        const Color lit = tens.findComponent<DigitController>()->c_on;
        EXPECT_EQ(lit, old ? station.oldColor : white) << minutes;
        // What the digit shows is painted in that colour.
        EXPECT_EQ(tens.child(DigitController::downright).renderer()->material.color.get(), lit);
        EXPECT_TRUE(next.errors().empty());
    }
}

TEST_F(KeptWeather, AWeatherShownTooLongTurnsOldAndANewReplyMakesItFresh) {
    showAReply();
    fail("weather", "Could not resolve host: weather.test");
    // Each frame lasts a minute. 59 of them stay under the hour, and the three further below make
    // 62, so the change to old happens while the program runs, not only at a start.
    w.frames(59, 60.0);  // 59 minutes: every request fails, the display stays
    EXPECT_FALSE(meteo->weatherOld);
    w.frames(3, 60.0);
    EXPECT_TRUE(meteo->weatherOld);
    EXPECT_EQ(label->textMesh()->text.get(), "Updated : 21.06 14:05\nPlace   : Rome");
    EXPECT_EQ(condition->renderer()->material.color, meteo->oldColor);
    EXPECT_EQ(tens->findComponent<DigitController>()->c_on, meteo->oldColor);
    answer("weather", R"({"weather":[{"icon":"10d"}],"main":{"temp":280.15},"sys":{"country":"IT"},
                         "name":"Rome"})");
    runOnce();
    EXPECT_FALSE(meteo->weatherOld);
    // 280.15 K is 7.15 degrees, so the leading digit shows 0, and all the marks of age are gone
    // with this one reply.
    EXPECT_EQ(digits(), "0 7");
    EXPECT_EQ(label->textMesh()->text, "Country : IT\nPlace   : Rome");
    EXPECT_EQ(condition->renderer()->material.color, cyan);
    EXPECT_EQ(tens->findComponent<DigitController>()->c_on, white);
}

TEST_F(KeptWeather, AReplyOfThisRunIsNeverCoveredByTheKeptOne) {
    showAReply();
    answer("weather", R"({"weather":[{"icon":"10d"}],"main":{"temp":280.15}})");
    runOnce();
    ASSERT_EQ(digits(), "0 7");
    // A read of the kept weather that ends after a reply came shows nothing.
    w.platform.cacheFolder.store(MY_METEO::keptKey,
                                 "cruscotto weather 1\nat 0\ntenths 333\nicon 10d\n");
    // The stored entry would show 33 degrees. Calling ShowKept by hand stands for a slow read, and
    // two frames give it time to finish, yet the reply already on the display must win.
    meteo->ShowKept();
    w.frames(2);
    EXPECT_EQ(digits(), "0 7");
}

TEST_F(KeptWeather, AKeptWeatherThatCannotBeReadIsLoggedAndNotShown) {
    w.frames(1);
    // Written straight to the folder the next world reads. "at soon" is no number, so the entry is
    // refused although its tenths line could be read.
    w.platform.cacheFolder.store(MY_METEO::keptKey, "cruscotto weather 1\nat soon\ntenths 5\n");
    HeadlessWorld next(assets.string());
    next.platform.cacheFolder.setDirectory(cacheDir.path);
    auto& tens = next.addDigit("DIGIT_TEMP1");
    next.attach<MY_METEO>(next.add("WEATHER"));
    next.frames(2);
    EXPECT_EQ(next.shown(tens), "off");
    EXPECT_TRUE(next.logged(
        "MY_METEO: the weather kept from the last run cannot be read; it is not shown"));
}

// A kept entry is outside input: a number out of what the station writes is refused whole (the
// time 1e300 once overflowed the age and showed that weather as fresh for ever).
TEST_F(KeptWeather, AKeptNumberOutOfRangeRefusesTheEntry) {
    // A valid entry as the basis: the time is 21.06.2024 14:05 UTC in seconds since 1970, and 171
    // tenths are 17.1 degrees. It is decoded once first, so a refusal below can only be due to the
    // line that was changed.
    const std::string good = "cruscotto weather 1\nat 1718978700\ntenths 171\nid 500\nicon 10d\n";
    ASSERT_TRUE(KeptEntry::decode(good));
    for (const char* bad :
         {"at 1e300", "at -1", "at 253402300800", "at Infinity", "tenths 601", "tenths -2731",
          "tenths 1e30", "tenths NaN", "id 2147483648", "id 5.5", "id "}) {
        std::string entry = good;
        const std::string name = std::string(bad).substr(0, std::string(bad).find(' '));
        // Replaces one whole line. For "tenths 601" the name is "tenths", so "tenths 171" becomes
        // "tenths 601". Searching with the line break in front matches the name only at the start
        // of a line, and the + 1 leaves that break in place.
        const size_t at = entry.find("\n" + name + " ") + 1;
        entry.replace(at, entry.find('\n', at) - at, bad);
        // Several values lie one step beyond a limit: 253402300800 is the first second of the year
        // 10000, 601 is a tenth above 60 degrees, -2731 is a tenth below what 0 K gives, and
        // 2147483648 is one more than a 32-bit int holds.
        EXPECT_FALSE(KeptEntry::decode(entry)) << bad;

        HeadlessWorld next(assets.string());
        next.platform.cacheFolder.setDirectory(cacheDir.path);
        next.platform.cacheFolder.store(MY_METEO::keptKey, entry);
        auto& tens = next.addDigit("DIGIT_TEMP1");
        next.attach<MY_METEO>(next.add("WEATHER"));
        next.frames(2);
        EXPECT_EQ(next.shown(tens), "off") << bad;
        EXPECT_TRUE(next.logged("the weather kept from the last run cannot be read")) << bad;
    }
}

// A time ahead of the clock says nothing of its age: old, not fresh until the clock gets there.
TEST_F(KeptWeather, AnEntryFromAheadOfTheClockIsOld) {
    showAReply();  // 21.06.2024 14:05
    // Against an entry of the 21st at 14:05, a clock at 14:00 the same day is five minutes behind,
    // which is let pass as fresh. The same hour on the 20th is more than a day behind and makes
    // the entry old.
    for (auto [day, old] : {std::pair{21, false}, {20, true}}) {
        HeadlessWorld next(assets.string());
        next.platform.cacheFolder.setDirectory(cacheDir.path);
        next.platform.clock.set(2024, 6, day, 14, 0, 0);
        next.addDigit("DIGIT_TEMP1");
        auto& station = next.attach<MY_METEO>(next.add("WEATHER"));
        next.frames(2);
        EXPECT_EQ(station.weatherOld, old) << day;
        // The repeated check of the age must agree with the one made at the start; after 61 s the
        // clock is still behind the entry in both cases.
        next.frames(61, 1.0);  // the minute's check of the age
        EXPECT_EQ(station.weatherOld, old) << day;
    }
}

}  // namespace
}  // namespace cruscotto

namespace cruscotto {
namespace {

// The Station scene with the other provider selected. Its forecast has no city and no icon code,
// so the geolocation gives the place and the weather code chooses the picture.
class OpenMeteo : public Station {
protected:
    void SetUp() override {
        // SetUp comes after the Station constructor and ahead of the first frame, so the station
        // starts with this provider already chosen.
        w.platform.config.weatherProvider = AppConfig::WeatherProvider::openMeteo;
        answer("geo", R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy",
                          "geoplugin_latitude":"41.8904","geoplugin_longitude":"12.5126"})");
    }
    // Takes only the "current" object and wraps it in the rest of a forecast reply, so the tests
    // spell out just the values they are about.
    void forecast(const std::string& current) {
        answer("weather",
               R"({"latitude":41.89,"longitude":12.51,"current_units":{"temperature_2m":"°C"},
                              "current":)" +
                   current + "}");
    }
};

TEST_F(OpenMeteo, AsksByCoordinatesWithoutAKeyAndFetchesNoIcon) {
    forecast(R"({"time":"2024-06-21T12:00","temperature_2m":22.6,"weather_code":61,"is_day":1})");
    runOnce();
    const std::string query = "&current=temperature_2m,weather_code,is_day";
    EXPECT_EQ(requested("http://weather.test"),
              std::vector<std::string>{
                  "http://weather.test/v1/forecast?latitude=41.8904&longitude=12.5126" + query});
    EXPECT_TRUE(requested("http://icons.test").empty());
    // The compass's own position comes first.
    compass->lat = 45.4642f;
    compass->lon = 9.19f;
    // Without clearing, the list would also hold the first run's URL and the comparison with a
    // single request would fail.
    w.clearEvents();
    runOnce();
    EXPECT_EQ(requested("http://weather.test"),
              std::vector<std::string>{
                  "http://weather.test/v1/forecast?latitude=45.4642&longitude=9.19" + query});
}

// The flags say which sources of a position exist: the configured one, the one kept in the data
// folder, and a reading from the location service. The texts are the coordinates expected in the
// URL.
struct KnownPlace {
    const char* name;
    bool fixed, kept, fix;
    const char* latitude;
    const char* longitude;
};

class OpenMeteoAtAKnownPlace : public OpenMeteo,
                               public ::testing::WithParamInterface<KnownPlace> {};

// With the car's position known, the forecast goes out at the first update, with no address:
// the geolocation only names the place, when there is an address to ask it of.
TEST_P(OpenMeteoAtAKnownPlace, AsksAtOnceWithoutTheAddress) {
    const KnownPlace& c = GetParam();
    if (c.fixed) {
        w.platform.config.location.source = LocationConfig::Source::fixed;
        w.platform.config.location.fixedLatitude = 41.9028;
        w.platform.config.location.fixedLongitude = 12.4964;
    }
    // The kept position has to be on disk before the first frame, because it is read from there by
    // the run that follows.
    if (c.kept) testing::writeText(w.dataDir + "/last_position.txt", "45.07\n7.69\n");
    if (c.fix) w.platform.location.reading = {44.4949f, 11.3426f};  // the compass's next poll
    meteo->METEO_timer = 5;
    forecast(R"({"temperature_2m":22.6,"weather_code":61,"is_day":1})");
    // Five seconds of frames and one more: the update falls due and is answered within this
    // stretch. No address is ever set, so the request can't have waited for one.
    w.frames(5 * 60 + 1);
    const std::string query = "&current=temperature_2m,weather_code,is_day";
    EXPECT_EQ(requested("http://weather.test"),
              std::vector<std::string>{std::string("http://weather.test/v1/forecast?latitude=") +
                                       c.latitude + "&longitude=" + c.longitude + query});
    EXPECT_TRUE(requested("http://geo.test").empty());
    EXPECT_EQ(digits(), "2 2");
    EXPECT_EQ(meteo->METEO_timer, 900);
}

// The rows with several sources fix their order: a reading from the location service comes before
// the kept position, and the kept position before the configured one.
INSTANTIATE_TEST_SUITE_P(
    Places, OpenMeteoAtAKnownPlace,
    ::testing::Values(KnownPlace{"Fixed", true, false, false, "41.9028", "12.4964"},
                      KnownPlace{"Kept", false, true, false, "45.07", "7.69"},
                      KnownPlace{"KeptBeforeFixed", true, true, false, "45.07", "7.69"},
                      KnownPlace{"FixBeforeKept", true, true, true, "44.4949", "11.3426"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenMeteo, AtAKnownPlaceTheGeolocationGoesOutBesideTheForecastAndNamesThePlace) {
    w.platform.config.location.source = LocationConfig::Source::fixed;
    w.platform.config.location.fixedLatitude = 41.9028;
    w.platform.config.location.fixedLongitude = 12.4964;
    forecast(R"({"temperature_2m":22.6,"weather_code":61,"is_day":1})");
    w.frames(1);
    meteo->currentIP = "93.184.216.34";
    meteo->SendRequest();
    // Both in the same frame: the forecast does not wait for the place.
    EXPECT_EQ(requested("http://geo.test").size(), 1u);
    EXPECT_EQ(requested("http://weather.test").size(), 1u);
    w.frames(3);
    EXPECT_EQ(digits(), "2 2");
    // The forecast carries no place name, so both lines of the label come from the geolocation's
    // answer.
    EXPECT_EQ(label->textMesh()->text, "Country : Italy\nPlace   : Rome");
}

TEST_F(OpenMeteo, WithoutAKnownPlaceItWaitsForTheAddressAsBefore) {
    meteo->METEO_timer = 5;
    // Ten seconds pass a 5 s timer. With neither a position nor an address the update has nowhere
    // to ask about, and it must not send a request with empty coordinates.
    w.frames(10 * 60);
    EXPECT_TRUE(requested("http://weather.test").empty());
    EXPECT_TRUE(requested("http://geo.test").empty());
}

TEST_F(Station, OpenWeatherMapAsksForNothingWithoutTheAddressWhateverThePosition) {
    // The same configured position lets Open-Meteo ask at once. Here the address is still
    // required, so the two providers must not share that shortcut.
    w.platform.config.location.source = LocationConfig::Source::fixed;
    w.platform.config.location.fixedLatitude = 41.9028;
    w.platform.config.location.fixedLongitude = 12.4964;
    meteo->METEO_timer = 5;
    w.frames(10 * 60);
    EXPECT_TRUE(requested("http://weather.test").empty());
}

TEST_F(OpenMeteo, AReplyShowsItsDegreesAndTheConditionPictureOfItsCode) {
    forecast(R"({"temperature_2m":22.6,"weather_code":61,"is_day":1})");
    runOnce();
    // 22.6 is cut to 22, not rounded to 23. Below zero the cut goes towards zero as well, so -3.5
    // shows as -3 further down.
    EXPECT_EQ(digits(), "2 2");
    EXPECT_EQ(meteo->conditionID, 61);
    EXPECT_EQ(meteo->conditionName, "slight rain");
    EXPECT_EQ(meteo->conditionImage, "10d");
    EXPECT_TRUE(condition->activeSelf());
    EXPECT_EQ(condition->renderer()->material.color, cyan);
    ASSERT_TRUE(condition->renderer()->material.mainTexture);
    EXPECT_EQ(condition->renderer()->material.mainTexture->name(), "10d");
    EXPECT_EQ(label->textMesh()->text, "Country : Italy\nPlace   : Rome");
    EXPECT_EQ(meteo->METEO_timer, 900);

    // By night the night picture (which this app's folder lacks: the day one stays).
    forecast(R"({"temperature_2m":-3.5,"weather_code":63,"is_day":0})");
    runOnce();
    EXPECT_EQ(digits(), "- 3");
    EXPECT_EQ(meteo->conditionImage, "10n");
    EXPECT_EQ(condition->renderer()->material.mainTexture->name(), "10d");
}

// Counts what the station writes to the cache, and passes it on.
class CountedCache final : public Cache {
public:
    // Keeps a reference to the real cache, which has to outlive this object. Reads and polls pass
    // straight through, so the station works as usual while its writes are counted per key.
    explicit CountedCache(Cache& real) : real(real) {}
    CacheReadRef read(const std::string& key) override { return real.read(key); }
    void write(const std::string& key, std::string bytes) override {
        ++writes[key];
        real.write(key, std::move(bytes));
    }
    void poll() override { real.poll(); }

    Cache& real;
    std::map<std::string, int> writes;
};

// The kept copy is one write for each reply that changes what shows: the forecast, then the
// place that names it, whatever each of them sets on the display.
TEST_F(OpenMeteo, EachReplyWritesTheKeptCopyOnce) {
    testing::TempDir cacheDir;
    w.platform.cacheFolder.setDirectory(cacheDir.path);
    // Put in place before the first frame, so no write of the station can miss the counter.
    CountedCache counted(*w.engine->services().cacheIn);
    w.engine->services().cacheIn = &counted;
    forecast(R"({"temperature_2m":22.6,"weather_code":61,"is_day":1})");
    runOnce();
    ASSERT_EQ(digits(), "2 2");
    // In the first run the position comes from the geolocation, so its answer arrives before there
    // is any weather to keep, and only the forecast writes.
    EXPECT_EQ(counted.writes[std::string(MY_METEO::keptKey)], 1);
    compass->lat = 45.4642f;
    compass->lon = 9.19f;
    runOnce();
    // With the compass position known, forecast and geolocation go out together and each answer
    // writes once: 1 + 2 = 3. More would mean that single changes to the display were being
    // written too.
    EXPECT_EQ(counted.writes[std::string(MY_METEO::keptKey)], 3);
    // The counter is a local and is gone before the fixture's world, so the engine gets its own
    // cache back and is not left with a pointer to a dead object.
    w.engine->services().cacheIn = &counted.real;
}

TEST_F(OpenMeteo, AReplyWithoutWeatherKeepsTheDisplayAndSaysWhy) {
    forecast(R"({"temperature_2m":18.04,"weather_code":61,"is_day":1})");
    runOnce();
    ASSERT_EQ(digits(), "1 8");
    struct Bad {
        const char* current;
        const char* line;
        const char* digits;
    };
    // The display carries over from one round to the next, so the order matters. The first four
    // must leave 18 degrees standing. The last has a good temperature with an unknown code and
    // changes the digits to 5, so it has to come at the end. -90.06 rounds to -90.1, a tenth below
    // the limit.
    for (Bad b :
         {Bad{R"({"weather_code":61})",
              "MY_METEO: the weather reply has no current temperature; the display keeps "
              "what it shows",
              "1 8"},
          Bad{R"({"temperature_2m":"warm","weather_code":61})",
              "MY_METEO: the weather reply has no current temperature; the display keeps "
              "what it shows",
              "1 8"},
          Bad{R"({"temperature_2m":999.94,"weather_code":61,"is_day":1})",
              "MY_METEO: the weather reply's temperature \"999.94\" degrees C is not plausible "
              "(-90 to 60 degrees C); the display keeps what it shows",
              "1 8"},
          Bad{R"({"temperature_2m":-90.06,"weather_code":61,"is_day":1})",
              "MY_METEO: the weather reply's temperature \"-90.06\" degrees C is not plausible",
              "1 8"},
          Bad{R"({"temperature_2m":5,"weather_code":42,"is_day":1})",
              "MY_METEO: unknown weather code \"42\"; no condition picture is shown", "0 5"}}) {
        w.clearEvents();
        forecast(b.current);
        runOnce();
        EXPECT_TRUE(w.logged(b.line)) << b.current;
        EXPECT_EQ(digits(), b.digits) << b.current;
        // The texture stays "10d" in every round, including the one whose code has no picture of
        // its own.
        EXPECT_EQ(condition->renderer()->material.mainTexture->name(), "10d") << b.current;
    }
}

}  // namespace
}  // namespace cruscotto
