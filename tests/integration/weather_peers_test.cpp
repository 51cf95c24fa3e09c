// The whole weather station over real HTTP: libcurl against four servers on 127.0.0.1 playing
// the IP-echo page, the geolocation service, the weather service and its icon host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene_object.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/support/headless_world.hpp"
#include "tests/support/loopback_server.hpp"
#include "weather/my_meteo.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;
using testing::LoopbackServer;
using Reply = LoopbackServer::Reply;
namespace fs = std::filesystem;

// Goes into the configuration in the fixture's constructor. The first test expects it word for
// word in the weather query and in none of the recorded events.
constexpr const char* key = "5f3c0ffee0ddba11deadbeef00c0ffee";

// The blank before the address matters: the station keeps it in currentIP, and it comes back as
// %20 in the geolocation query.
const char* echoPage =
    "<html><head><title>Current IP Check</title></head>"
    "<body>Current IP Address: 203.0.113.7</body></html>\r\n";

// The city feeds the keyed weather query, and the two coordinates, sent as strings, go unchanged
// into the Open-Meteo query. In the raw literal the backslash in the time zone stays, so it
// arrives as a JSON escape.
const char* geoReply = R"({
  "geoplugin_request":"203.0.113.7","geoplugin_status":200,"geoplugin_delay":"2ms",
  "geoplugin_city":"Rome","geoplugin_region":"Lazio","geoplugin_regionCode":"62",
  "geoplugin_countryCode":"IT","geoplugin_countryName":"Italy","geoplugin_inEU":1,
  "geoplugin_continentName":"Europe","geoplugin_latitude":"41.8904",
  "geoplugin_longitude":"12.5126","geoplugin_locationAccuracyRadius":"20",
  "geoplugin_timezone":"Europe\/Rome","geoplugin_currencyCode":"EUR",
  "geoplugin_currencySymbol":"&#8364;","geoplugin_currencyConverter":0.9})";

const char* weatherReply = R"({"coord":{"lon":12.4839,"lat":41.8947},
  "weather":[{"id":500,"main":"Rain","description":"light rain","icon":"10d"}],
  "base":"stations","main":{"temp":287.84,"feels_like":287.45,"temp_min":286.48,
  "temp_max":288.71,"pressure":1012,"humidity":82},"visibility":10000,
  "wind":{"speed":4.12,"deg":200},"rain":{"1h":0.31},"clouds":{"all":75},"dt":1703250000,
  "sys":{"type":2,"id":2037790,"country":"IT","sunrise":1703226980,"sunset":1703260231},
  "timezone":3600,"id":3169070,"name":"Rome","cod":200})";

// Already in Celsius, and without a place or country, so the label has to come from the
// geolocation reply: Italy here, where the other service's reply gives IT.
const char* openMeteoReply = R"({"latitude":41.89,"longitude":12.51,"generationtime_ms":0.03,
  "utc_offset_seconds":0,"timezone":"GMT","timezone_abbreviation":"GMT","elevation":23.0,
  "current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",
  "weather_code":"wmo code","is_day":""},
  "current":{"time":"2024-06-21T12:00","interval":900,"temperature_2m":27.4,"weather_code":61,
  "is_day":1}})";

// What a server was asked, read from the test's thread.
class Asked {
public:
    void add(std::string s) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(s));
    }
    // Returns a copy made under the lock, so the caller can compare it while a server thread adds
    // the next entry.
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    // Mutable so that the const all() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> seen_;
};

class StationOverHttp : public ::testing::Test {
protected:
    // Members are built in the order they are declared, whatever this list says: assets before the
    // world that takes its path, and png before the http client that is given it.
    StationOverHttp() : assets(makeAssets()), w(assets.string()), http(limits(), png) {
        echo.serve("/", Reply::ok(echoPage, "text/html"));
        geo.handle("/json.gp", [this](const std::string& path, const std::string& query) {
            geoAsked.add(path + "?" + query);
            return Reply::ok(geoReply, "application/json; charset=utf-8");
        });
        weather.handle("/data/2.5/weather", [this](const std::string& path,
                                                   const std::string& query) {
            weatherAsked.add(path + "?" + query);
            // Handlers answer outside the test's thread, so the mode and the size are atomics that
            // a test can change between requests.
            switch (weatherMode.load()) {
                case 1:
                    return Reply::withStatus(401, R"({"cod":401, "message": "Invalid API key."})",
                                             "application/json");
                case 2:
                    return Reply::ok("<html><body>Maintenance</body></html>", "text/html");
                case 3:  // 300 K, padded to the size asked for
                    return Reply::ok(padded(R"({"main":{"temp":300}})", weatherBytes),
                                     "application/json");
                default:
                    return Reply::ok(weatherReply, "application/json; charset=utf-8");
            }
        });
        weather.handle("/v1/forecast", [this](const std::string& path, const std::string& query) {
            weatherAsked.add(path + "?" + query);
            return Reply::ok(openMeteoReply, "application/json; charset=utf-8");
        });
        // Registered with a trailing slash, it receives requests below that path, such as
        // /img/w/10d.png.
        icons.handle("/img/w/", [this](const std::string& path, const std::string&) {
            iconAsked.add(path);
            // Just the PNG signature with no picture after it. The tests check that the icon is
            // asked for and what the texture is called, not its pixels.
            return Reply::ok("\x89PNG\r\n\x1a\n", "image/png");
        });

        // A reference to the live configuration. Tests change it again after this constructor,
        // before their first frame, and the station still follows the change.
        auto& s = w.platform.config;
        s.weatherIpEchoUrl = echo.url("");
        s.weatherGeolocationUrl = geo.url("");
        s.weatherServiceUrl = weather.url("");
        s.weatherIconUrl = icons.url("/");
        s.weatherApiKey = key;
        Services services = w.platform.services();
        services.httpIn = &http;
        // Replaces the world's engine with one whose requests go through the curl client. It
        // brings an empty scene, so this has to come before the objects below are added.
        w.engine = std::make_unique<Engine>(std::make_unique<Scene>(), services);

        tens = &w.addDigit("DIGIT_TEMP1");
        units = &w.addDigit("DIGIT_TEMP2");
        label = &w.add("Country");
        label->addTextMesh();
        w.add("ComapssGear");
        condition = &w.add("Condition");
        condition->addRenderer();
        indicator = &w.add("Indicator");
        indicator->addRenderer();
        meteo = &w.attach<MY_METEO>(w.add("WEATHER"));
        // The station's fields are filled in before any frame has run.
        meteo->myWeatherCondition = condition;
        meteo->networkIconIndicator = indicator;
        meteo->IP_timer = 0.05f;
    }
    ~StationOverHttp() override { fs::remove_all(assets); }

    // text with trailing blanks up to size bytes.
    static std::string padded(std::string text, size_t size) {
        // The larger of the two sizes is taken, so text is never cut, and size 0 leaves it as it
        // is. JSON allows blanks after the value, so a padded reply still parses.
        text.resize(std::max(size, text.size()), ' ');
        return text;
    }
    static HttpConfig limits() {
        HttpConfig l;
        // Two seconds, well inside the five that runUntil waits, so a stuck transfer ends as a
        // failed request while the test is still watching.
        l.connectTimeoutSeconds = 2;
        l.totalTimeoutSeconds = 2;
        return l;
    }
    static fs::path makeAssets() {
        // Process id and test name keep tests that run at the same time out of each other's
        // directories; the destructor removes the directory again.
        fs::path dir = fs::temp_directory_path() /
                       ("cruscotto-meteo-http-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "resources");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the world is built on the directory.
        std::ofstream(dir / "resources" / "10d.png") << "picture";
        return dir;
    }

    // Frames as the loop runs them, a few milliseconds apart, until done or five seconds.
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Checked before the first frame: a condition that already holds returns at once without
        // running any. Callers therefore wait for something that only the new request can bring
        // about.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            w.frames(1);
            // Real time has to pass for the sockets and the server threads; frames alone would
            // spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string digits() const { return w.shown(*tens) + " " + w.shown(*units); }

    fs::path assets;
    HeadlessWorld w;
    SpngDecoder png;
    CurlHttp http;
    LoopbackServer echo, geo, weather, icons;
    Asked geoAsked, weatherAsked, iconAsked;
    // Picks the weather server's answer: 1 an error status, 2 a page that is not JSON, 3 a padded
    // reply of weatherBytes bytes, anything else the normal reply.
    std::atomic<int> weatherMode{0};
    std::atomic<size_t> weatherBytes{0};
    SceneObject *tens, *units, *label, *condition, *indicator;
    MY_METEO* meteo;
};

TEST_F(StationOverHttp, ShowsTheWeatherAndKeepsItThroughBadReplies) {
    // The icon is the last request of the chain. No pending request alone would also hold before
    // the first one starts, and the icon's count alone rises while its answer is still on the way.
    ASSERT_TRUE(runUntil([&] { return iconAsked.all().size() == 1 && http.pending() == 0; }));
    EXPECT_EQ(meteo->currentIP, " 203.0.113.7");
    EXPECT_EQ(indicator->renderer()->material.color, meteo->onColor);
    EXPECT_EQ(geoAsked.all(), std::vector<std::string>{"/json.gp?ip=%20203.0.113.7"});
    // The key reaches the service, and only the service.
    EXPECT_EQ(weatherAsked.all(),
              std::vector<std::string>{std::string("/data/2.5/weather?q=Rome&APPID=") + key});
    EXPECT_EQ(iconAsked.all(), std::vector<std::string>{"/img/w/10d.png"});
    EXPECT_EQ(digits(), "1 4");
    EXPECT_EQ(label->textMesh()->text, "Country : IT\nPlace   : Rome");
    EXPECT_EQ(meteo->conditionName, "light rain");
    EXPECT_EQ(meteo->conditionID, 500);
    auto& material = condition->renderer()->material;
    EXPECT_EQ(material.color, (Color{0, 1, 1, 1}));
    ASSERT_TRUE(material.mainTexture);
    EXPECT_EQ(material.mainTexture->name(), "10d");

    // An error status: logged, the display kept, the icon fetched with the code it had.
    weatherMode = 1;
    meteo->SendRequest();
    // The icon server sees one more request after each SendRequest, even a failed one, so the
    // expected count goes up by one per round.
    ASSERT_TRUE(runUntil([&] { return iconAsked.all().size() == 2 && http.pending() == 0; }));
    EXPECT_TRUE(w.logged("WWW error: HTTP/1.1 401"));
    EXPECT_EQ(digits(), "1 4");
    EXPECT_EQ(iconAsked.all().back(), "/img/w/10d.png");

    // A reply that is not JSON: the same.
    weatherMode = 2;
    meteo->SendRequest();
    ASSERT_TRUE(runUntil([&] { return iconAsked.all().size() == 3 && http.pending() == 0; }));
    EXPECT_TRUE(w.logged("MY_METEO: the weather reply is not JSON"));
    EXPECT_EQ(digits(), "1 4");
    EXPECT_EQ(label->textMesh()->text, "Country : IT\nPlace   : Rome");

    // Comes last, so it also covers what was logged for the two bad replies.
    for (auto& line : w.events()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

// Each service's reply has a cap that fits it, far below a picture's: a JSON reply of tens of
// kilobytes is read, a larger one refused like a failed request.
TEST_F(StationOverHttp, AWeatherReplyPastItsCapIsRefusedAndTheDisplayKept) {
    ASSERT_TRUE(runUntil([&] { return iconAsked.all().size() == 1 && http.pending() == 0; }));
    ASSERT_EQ(digits(), "1 4");
    weatherMode = 3;
    // One byte over the cap of 65536. Set before SendRequest, since the handler reads the size
    // when the request arrives.
    weatherBytes = 64 * 1024 + 1;
    meteo->SendRequest();
    ASSERT_TRUE(runUntil([&] { return iconAsked.all().size() == 2 && http.pending() == 0; }));
    EXPECT_TRUE(w.logged("WWW error: reply body larger than 65536 bytes"));
    EXPECT_EQ(digits(), "1 4");

    // Exactly the cap, which is still accepted. The new temperature shows that this reply was read
    // and not merely tolerated.
    weatherBytes = 64 * 1024;
    meteo->SendRequest();
    ASSERT_TRUE(runUntil([&] { return iconAsked.all().size() == 3 && http.pending() == 0; }));
    EXPECT_EQ(digits(), "2 7") << "a reply of 64 KiB is read";
}

TEST_F(StationOverHttp, AnEchoPagePastItsCapFindsNoAddress) {
    // Replaces the page from the constructor before any frame has run, so the station's first
    // request already meets the long one, a byte over its cap of 8192.
    echo.serve("/", Reply::ok(padded(echoPage, 8 * 1024 + 1), "text/html"));
    // The chain ends at the echo page and no icon is ever asked for, so the log is what there is
    // to wait on.
    ASSERT_TRUE(runUntil([&] { return w.logged("WWW error: "); }));
    // One more frame, so that a station that carried on after the failure would have had the
    // chance to show it.
    w.frames(1);
    EXPECT_TRUE(w.logged("WWW error: reply body larger than 8192 bytes"));
    EXPECT_EQ(meteo->currentIP, "");
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    EXPECT_TRUE(geoAsked.all().empty());
}

TEST_F(StationOverHttp, AnUnreachableEchoPageLeavesTheIndicatorDark) {
    // Port 1 of the loopback address, where no server of this fixture listens, so the connection
    // itself fails.
    w.platform.config.weatherIpEchoUrl = "http://127.0.0.1:1";
    ASSERT_TRUE(runUntil([&] { return w.logged("WWW error: "); }));
    w.frames(1);
    EXPECT_EQ(meteo->currentIP, "");
    EXPECT_EQ(indicator->renderer()->material.color, meteo->offColor);
    EXPECT_TRUE(geoAsked.all().empty());
}

}  // namespace
}  // namespace cruscotto

namespace cruscotto {
namespace {

TEST_F(StationOverHttp, OpenMeteoNeedsNoKeyAndShowsItsReply) {
    w.platform.config.weatherProvider = AppConfig::WeatherProvider::openMeteo;
    // This provider leads to no icon request, so the wait is for the weather request instead.
    ASSERT_TRUE(runUntil([&] { return !weatherAsked.all().empty() && http.pending() == 0; }));
    w.frames(2);
    EXPECT_EQ(weatherAsked.all(),
              std::vector<std::string>{"/v1/forecast?latitude=41.8904&longitude=12.5126"
                                       "&current=temperature_2m,weather_code,is_day"});
    EXPECT_TRUE(iconAsked.all().empty());
    EXPECT_EQ(digits(), "2 7");
    // Code 61 by day maps to 10d, the name of the file makeAssets wrote, so the texture is found
    // without the icon host.
    EXPECT_EQ(meteo->conditionImage, "10d");
    EXPECT_EQ(label->textMesh()->text, "Country : Italy\nPlace   : Rome");
    ASSERT_TRUE(condition->renderer()->material.mainTexture);
    EXPECT_EQ(condition->renderer()->material.mainTexture->name(), "10d");
}

}  // namespace
}  // namespace cruscotto
