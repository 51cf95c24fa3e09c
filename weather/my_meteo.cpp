#include "weather/my_meteo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "engine/log_text.hpp"
#include "engine/number_format.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/url_encoding.hpp"
#include "location/compass.hpp"
#include "platform/services.hpp"

namespace cruscotto {

namespace {

std::string joinUrl(std::string_view base, std::string_view pathAndQuery) {
    if (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + std::string(pathAndQuery);
}

constexpr Color cyan{0, 1, 1, 1};

// What each reply may weigh: the IP-echo page is a line of markup, the two JSON replies a
// kilobyte or two, the condition icon a small picture.
constexpr long ipEchoReplyBytes = 8 << 10;
constexpr long jsonReplyBytes = 64 << 10;
constexpr long iconReplyBytes = 1 << 20;

}  // namespace

void MY_METEO::describe(Fields& f) {
    f("myWeatherCondition", myWeatherCondition);
    f("currentIP", currentIP);
    f("currentCountry", currentCountry);
    f("currentCity", currentCity);
    f("currentCityLat", currentCityLat);
    f("currentCityLon", currentCityLon);
    f("retrievedCountry", retrievedCountry);
    f("retrievedCity", retrievedCity);
    f("conditionID", conditionID);
    f("conditionName", conditionName);
    f("conditionImage", conditionImage);
    f("networkIconIndicator", networkIconIndicator);
    f("METEO_timer", METEO_timer);
    f("METEO_targetTimer", METEO_targetTimer);
    f("IP_timer", IP_timer);
    f("IP_targetTimer", IP_targetTimer);
    f("firstMeteoRequestDone", firstMeteoRequestDone);
}

void MY_METEO::start() {
    // A missing part of the scene is logged and left out; the rest of the station works.
    auto digit = [&](const char* name) -> DigitController* {
        SceneObject* o = scene().find(name);
        DigitController* d = o ? o->findComponent<DigitController>() : nullptr;
        if (!d)
            log(fmt::format("MY_METEO: no digit \"{}\"; the temperature is not shown on it", name));
        return d;
    };
    TemeratureDigit1 = digit("DIGIT_TEMP1");
    TemeratureDigit2 = digit("DIGIT_TEMP2");
    CountryLabel = scene().find("Country");
    if (CountryLabel && !CountryLabel->textMesh())
        log("MY_METEO: \"Country\" has no 3D text; the place is not shown", LogLevel::warning);

    SceneObject* gear = scene().find("ComapssGear");
    compassClass = gear ? gear->findComponent<Compass>() : nullptr;
    if (!compassClass)
        log("MY_METEO: no compass on \"ComapssGear\"; coordinates come from the geolocation",
            LogLevel::warning);

    networkIconIndicatorRenderer =
        networkIconIndicator ? networkIconIndicator->renderer() : nullptr;
    if (networkIconIndicatorRenderer)
        networkIconIndicatorRenderer->material.color = offColor;
    else
        log("MY_METEO: networkIconIndicator has no renderer; the network state is not shown",
            LogLevel::warning);
    if (!myWeatherCondition || !myWeatherCondition->renderer())
        log("MY_METEO: myWeatherCondition has no renderer; the condition is not shown",
            LogLevel::warning);

    if (TemeratureDigit1) TemeratureDigit1->setOff();
    if (TemeratureDigit2) TemeratureDigit2->setOff();
    METEO_targetTimer = METEO_timer;
    IP_targetTimer = IP_timer;
}

void MY_METEO::update() {
    MeteoTimer();
    IpTimer();
}

void MY_METEO::MeteoTimer() {
    METEO_targetTimer -= deltaTime();
    if (METEO_targetTimer > 0) return;
    METEO_targetTimer = METEO_timer;
    SendRequest();
}

void MY_METEO::IpTimer() {
    IP_targetTimer -= deltaTime();
    if (IP_targetTimer > 0) return;
    IP_targetTimer = IP_timer;
    IpCheck();
    log("IP_TIMER!!!!!");
}

std::string MY_METEO::ipFromEcho(std::string_view body) {
    if (body.find("Address:") == std::string_view::npos) return {};
    std::string_view rest = body.substr(body.find(':') + 1);
    std::size_t end = rest.find('<');
    // A plain-text page: the address ends with its line.
    if (end == std::string_view::npos) end = rest.find_first_of("\r\n");
    return std::string(rest.substr(0, end));
}

float MY_METEO::roundedTenths(float kelvin) {
    float tenths = (kelvin - 273.0f) * 10.0f;
    // nearbyint rounds in the default mode: to nearest, an exact half to the even neighbour.
    return std::nearbyint(tenths);
}

long long MY_METEO::wholeDegrees(float kelvin) {
    double whole = std::trunc(roundedTenths(kelvin) / 10.0f);
    // A nonsense reply must not overflow the integer: saturate far beyond any weather.
    if (std::isnan(whole)) return 0;
    return (long long)std::clamp(whole, -999999999.0, 999999999.0);
}

bool MY_METEO::acceptableIconCode(std::string_view code) {
    if (code.size() > 16) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

Task MY_METEO::IpCheck() {
    HttpRequestRef echo = services().http().get(services().config().weatherIpEchoUrl,
                                                ReplyLimits::text(ipEchoReplyBytes));
    co_await untilDone(echo);
    std::string ip;
    if (!echo->error.empty()) {
        logError(echo->error);
    } else {
        ip = ipFromEcho(echo->body);
        if (echo->body.find("Address:") != std::string::npos) IP_timer = 900;
    }
    currentIP = ip;
    if (currentIP.empty()) {
        if (networkIconIndicatorRenderer) networkIconIndicatorRenderer->material.color = offColor;
        co_return;
    }
    if (networkIconIndicatorRenderer) networkIconIndicatorRenderer->material.color = onColor;
    // The weather shows as soon as the address is first known; later checks leave it to its timer.
    if (!firstMeteoRequestDone) {
        firstMeteoRequestDone = true;
        SendRequest();
    }
}

Task MY_METEO::SendRequest() {
    if (currentIP.empty()) co_return;
    HttpRequestRef geo = services().http().get(joinUrl(services().config().weatherGeolocationUrl,
                                                       "/json.gp?ip=" + percentEncode(currentIP)),
                                               ReplyLimits::text(jsonReplyBytes));
    co_await untilDone(geo);
    JsonValue place;
    if (readReply(*geo, "geolocation", place)) {
        currentCity = place["geoplugin_city"].text();
        currentCountry = place["geoplugin_countryName"].text();
        currentCityLat = place["geoplugin_latitude"].text();
        currentCityLon = place["geoplugin_longitude"].text();
    }

    const AppConfig& config = services().config();
    HttpRequestRef weather = services().http().get(
        joinUrl(config.weatherServiceUrl, "/data/2.5/weather?" + weatherQuery() +
                                              "&APPID=" + percentEncode(config.weatherApiKey)),
        ReplyLimits::text(jsonReplyBytes));
    co_await untilDone(weather);
    JsonValue now;
    if (readReply(*weather, "weather", now) && !showWeather(now)) co_return;

    // After a failed request this is the previous run's icon code.
    // Only a successful download matters (the app shows its own picture): no decoding.
    HttpRequestRef icon =
        services().http().get(joinUrl(services().config().weatherIconUrl,
                                      "/img/w/" + percentEncode(conditionImage) + ".png"),
                              ReplyLimits::text(iconReplyBytes));
    co_await untilDone(icon);
    if (!icon->error.empty()) {
        logError(icon->error);
        co_return;
    }
    showIcon();
}

std::string MY_METEO::weatherQuery() const {
    if (!currentCity.empty()) return "q=" + percentEncode(currentCity);
    // The device's own position, when the compass has one.
    if (compassClass && compassClass->lat != 0 && compassClass->lon != 0)
        return "lat=" + percentEncode(numbers::general(compassClass->lat)) +
               "&lon=" + percentEncode(numbers::general(compassClass->lon));
    return "lat=" + percentEncode(currentCityLat) + "&lon=" + percentEncode(currentCityLon);
}

bool MY_METEO::showWeather(const JsonValue& reply) {
    retrievedCountry = reply["sys"]["country"].text();
    retrievedCity = reply["name"].text();
    float kelvin = numbers::parseFloat(reply["main"]["temp"].text()).value_or(0.0f);
    const JsonValue& condition = reply["weather"][0];
    conditionID = numbers::parseInt32(condition["id"].text()).value_or(0);
    conditionName = condition["description"].text();
    std::string code = condition["icon"].text();
    bool iconAccepted = acceptableIconCode(code);
    if (!iconAccepted) {
        log(fmt::format("MY_METEO: refused the icon code \"{}\"; no icon is shown",
                        logExcerpt(code)));
        code.clear();
    }
    conditionImage = code;

    showTemperature(wholeDegrees(kelvin));
    if (TextMesh* text = CountryLabel ? CountryLabel->textMesh() : nullptr)
        text->text = "Country : " + retrievedCountry + "\nPlace   : " + retrievedCity;
    METEO_timer = 900;
    return iconAccepted;
}

void MY_METEO::showTemperature(long long whole) {
    auto show = [](DigitController* digit, auto&& paint) {
        if (digit) paint(*digit);
    };
    auto minus = [](DigitController& d) { d.setMinus(); };
    if (whole <= -10) {
        // Two digits cannot hold the value: both minus bars say "colder than -9".
        show(TemeratureDigit1, minus);
        show(TemeratureDigit2, minus);
    } else if (whole < 0) {
        show(TemeratureDigit1, minus);
        show(TemeratureDigit2, [&](DigitController& d) { d.setNumber(int(-whole)); });
    } else {
        // 100 degrees or more show their first two digits.
        std::string text = numbers::fixed(int(whole), "00");
        show(TemeratureDigit1, [&](DigitController& d) {
            d.setNumber(numbers::parseInt32(text.substr(0, 1)).value());
        });
        show(TemeratureDigit2, [&](DigitController& d) {
            d.setNumber(numbers::parseInt32(text.substr(1, 1)).value());
        });
    }
}

void MY_METEO::showIcon() {
    Renderer* r = myWeatherCondition ? myWeatherCondition->renderer() : nullptr;
    if (!r) return;
    r->material.color = cyan;
    // The downloaded picture only says the code is good; the app's own picture is shown.
    if (TextureRef texture = services().resources().loadTexture(conditionImage))
        r->material.mainTexture = texture;
}

bool MY_METEO::readReply(const HttpRequest& request, std::string_view what, JsonValue& out) const {
    if (!request.error.empty()) {
        logError(request.error);
        return false;
    }
    JsonReading reading = services().json().read(request.body);
    if (!reading.error.empty()) {
        // Treated as a failed request: a garbled reply must not wipe what the last one showed.
        log(fmt::format("MY_METEO: the {} reply is not JSON: {}", what, hidden(reading.error)));
        return false;
    }
    out = std::move(reading.root);
    return true;
}

void MY_METEO::logError(std::string_view error) const {
    log("WWW error: " + hidden(std::string(error)));
}

std::string MY_METEO::hidden(std::string text) const {
    return maskSecret(text, services().config().weatherApiKey);
}

}  // namespace cruscotto
