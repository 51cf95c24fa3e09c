/*
 * Shows the temperature, the place and the weather condition in the scene and keeps them fresh
 * over HTTP. Countdowns run from update() start the address check and the weather request, which
 * are coroutines that go on when their replies arrive. A usable reply passes through showWeather()
 * or showOpenMeteo() to the digits and the label, then to the picture and the cache; until a reply
 * has been shown, the cached weather may stand in. The painting methods read shared fields such as
 * shownTenths, shownAt and weatherOld, so these have to be set before painting.
 */
#include "weather/my_meteo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "location/compass.hpp"
#include "location/kept_position.hpp"
#include "platform/services.hpp"
#include "platform/wall_time.hpp"
#include "text/log_text.hpp"
#include "text/number_format.hpp"
#include "text/url_encoding.hpp"
#include "weather/kept_weather.hpp"
#include "weather/open_meteo.hpp"

namespace cruscotto {

namespace {

// The paths passed in begin with a slash, so one at the end of the base is dropped: "host/" and
// "/json.gp" give "host/json.gp".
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
            log(fmt::format("MY_METEO: no digit \"{}\"; the temperature is not shown on it", name),
                LogLevel::warning);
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
    // Shown as off until IpCheck() has found an address.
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
    // Both countdowns start with a full period, so neither request goes out on the first frame
    // unless its period is that short.
    METEO_targetTimer = METEO_timer;
    IP_targetTimer = IP_timer;

    // This digit is optional: its absence is not logged, and showDegrees() manages with two.
    SceneObject* hundreds = scene().find("DIGIT_TEMP0");
    temperatureHundreds = hundreds ? hundreds->findComponent<DigitController>() : nullptr;
    if (temperatureHundreds) temperatureHundreds->setOff();
    // The digits' own lit colours are remembered before anything greys them, because showAge()
    // overwrites c_on and needs these to restore it.
    DigitController* digits[] = {temperatureHundreds, TemeratureDigit1, TemeratureDigit2};
    for (size_t i = 0; i < 3; ++i)
        if (digits[i]) digitColors[i] = digits[i]->c_on;
    // Nothing stands for a weather not known yet: no picture until a reply (or the kept one).
    if (myWeatherCondition) myWeatherCondition->setActive(false);
    // knownPosition() is asked only for this provider, so the kept position is read only for it.
    if (services().config().weatherProvider == AppConfig::WeatherProvider::openMeteo)
        if (auto kept = KeptPosition::read(services().storage()).position)
            keptPosition = {numbers::general(float(kept->latitude)),
                            numbers::general(float(kept->longitude))};
    // Comes last because it paints through the digits, label and colours gathered above.
    ShowKept();
}

void MY_METEO::update() {
    MeteoTimer();
    IpTimer();
    checkAge();
}

void MY_METEO::MeteoTimer() {
    METEO_targetTimer -= deltaTime();
    if (METEO_targetTimer > 0) return;
    // Rearmed before the request is sent, or a new one would go out on every frame until the
    // answer. weatherAnswered() sets the wait again when the outcome is known.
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

namespace {
// 30 s, then twice the last wait, up to the answered period.
float nextWait(float& last) {
    // A last wait of 0 means the previous try was answered, so the waits begin again at
    // firstRetry. The caller's variable is updated, which lets the address check and the weather
    // request back off separately.
    last = last > 0 ? std::min(last * 2, MY_METEO::answeredPeriod) : MY_METEO::firstRetry;
    return last;
}
}  // namespace

// Sets the countdown as well as the period, so the wait is counted from the answer and not from
// the moment of sending.
void MY_METEO::ipAnswered(bool found) {
    if (found) ipBackOff = 0;
    IP_timer = found ? answeredPeriod : nextWait(ipBackOff);
    IP_targetTimer = IP_timer;
}

// Here read means that the reply arrived and was JSON. A reply whose temperature is then refused
// still counts as answered and waits the whole period.
void MY_METEO::weatherAnswered(bool read) {
    if (read) weatherBackOff = 0;
    METEO_timer = read ? answeredPeriod : nextWait(weatherBackOff);
    METEO_targetTimer = METEO_timer;
}

// Gives empty text when the marker is missing, which IpCheck() takes as no address. With neither a
// '<' nor a line break after the colon, the rest of the body is taken.
std::string MY_METEO::ipFromEcho(std::string_view body) {
    if (body.find("Address:") == std::string_view::npos) return {};
    std::string_view rest = body.substr(body.find(':') + 1);
    std::size_t end = rest.find('<');
    // A plain-text page: the address ends with its line.
    if (end == std::string_view::npos) end = rest.find_first_of("\r\n");
    return std::string(rest.substr(0, end));
}

// Takes 273 off, so 300 K gives 270 and 0 K gives -2730. The latter is the lowest value
// KeptWeather::decode() accepts, so the two must change together.
float MY_METEO::roundedTenths(float kelvin) {
    float tenths = (kelvin - 273.0f) * 10.0f;
    // nearbyint rounds in the default mode: to nearest, an exact half to the even neighbour.
    return std::nearbyint(tenths);
}

// Converts in tenths and only then drops the fraction, towards zero: 215 tenths Celsius become 707
// tenths Fahrenheit and show as 70. In Celsius, -57 shows as -5 and -9 as a plain 0.
long long MY_METEO::shownDegrees(float tenthsCelsius, bool fahrenheit) {
    const float tenths = fahrenheit ? std::nearbyint(tenthsCelsius * 1.8f + 320.0f) : tenthsCelsius;
    double whole = std::trunc(tenths / 10.0f);
    // A nonsense reply must not overflow the integer: saturate far beyond any weather.
    if (std::isnan(whole)) return 0;
    // The bounds also fit an int, to which showDegrees() narrows the value.
    return (long long)std::clamp(whole, -999999999.0, 999999999.0);
}

// The code becomes part of a URL and the name of a texture, so only a short plain name may pass.
// Empty text passes too, and KeptWeather::decode() relies on that for weather kept without a
// picture.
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
    bool found = false;
    if (!echo->error.empty()) {
        logError(echo->error);
    } else {
        ip = ipFromEcho(echo->body);
        // Kept apart from ip, because the marker can be there with nothing behind it. Such a page
        // counts as answered for the timer but still gives no address.
        found = echo->body.find("Address:") != std::string::npos;
    }
    ipAnswered(found);
    // A failed check also clears the address, so later weather requests need a known position
    // until a check succeeds again.
    currentIP = ip;
    if (currentIP.empty()) {
        if (networkIconIndicatorRenderer) networkIconIndicatorRenderer->material.color = offColor;
        co_return;
    }
    if (networkIconIndicatorRenderer) networkIconIndicatorRenderer->material.color = onColor;
    // The weather shows as soon as the address is first known; later checks leave it to its timer.
    if (!firstMeteoRequestDone) {
        // Set before the request and whatever comes of it: repeating a failed one is the weather
        // timer's work.
        firstMeteoRequestDone = true;
        SendRequest();
    }
}

// Without a known position the geolocation is awaited first, because the weather request is built
// from its city or coordinates. With one, both requests run side by side and the place is read
// after the forecast. A geolocation that cannot be read does not end the request; the place fields
// then keep their earlier values.
Task MY_METEO::SendRequest() {
    const AppConfig& config = services().config();
    const bool openMeteo = config.weatherProvider == AppConfig::WeatherProvider::openMeteo;
    // Open-Meteo needs only a place: with the car's own, the forecast does not wait for the
    // address and its geolocation, which then only name the place for the label.
    const auto position = openMeteo ? knownPosition() : std::nullopt;
    if (currentIP.empty() && !position) {
        // Nothing was sent, but it counts as a failed try, so the wait before the next one grows.
        weatherAnswered(false);
        co_return;
    }
    HttpRequestRef geo =
        currentIP.empty()
            ? nullptr
            : services().http().get(
                  joinUrl(config.weatherGeolocationUrl, "/json.gp?ip=" + percentEncode(currentIP)),
                  ReplyLimits::text(jsonReplyBytes));
    // With no position the address cannot be empty here, by the test above, so geo is not null.
    if (!position) {
        co_await untilDone(geo);
        readPlace(*geo);
    }

    if (openMeteo) {
        // No key, and no icon to fetch: the condition picture is the app's own.
        auto [latitude, longitude] = position ? *position : coordinates();
        HttpRequestRef forecast = services().http().get(
            joinUrl(config.weatherServiceEndpoint(), openmeteo::query(latitude, longitude)),
            ReplyLimits::text(jsonReplyBytes));
        co_await untilDone(forecast);
        JsonValue reply;
        const bool read = readReply(*forecast, "weather", reply);
        // Has to come before the reply is shown: showOpenMeteo() sets METEO_timer itself, and this
        // call would overwrite it.
        weatherAnswered(read);
        const bool shown = read && showOpenMeteo(reply);
        if (shown) {
            // The picture comes first because it sets shownIcon, which keepShown() stores.
            showIcon();
            keepShown();
        }
        if (!position || !geo) co_return;
        co_await untilDone(geo);
        // readPlace() stands first so that the new place is stored even when the forecast was not
        // shown. The label changes only with a shown forecast, or it would put a new place beside
        // older weather. The entry is then written again to take in the place.
        if (readPlace(*geo) && shown) {
            retrievedCountry = currentCountry;
            retrievedCity = currentCity;
            showLabel();
            keepShown();
        }
        co_return;
    }
    HttpRequestRef weather = services().http().get(
        joinUrl(config.weatherServiceUrl, "/data/2.5/weather?" + weatherQuery() +
                                              "&APPID=" + percentEncode(config.weatherApiKey)),
        ReplyLimits::text(jsonReplyBytes));
    co_await untilDone(weather);
    JsonValue now;
    const bool read = readReply(*weather, "weather", now);
    weatherAnswered(read);
    if (read) {
        // False means that the icon code was refused. The temperature and the label are already
        // painted by then; only the picture and the cache entry are left as they were.
        if (!showWeather(now)) co_return;
        // Kept before the icon is fetched, so a failed download does not lose the new temperature.
        // The entry then names the picture still on show.
        keepShown();
    }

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
    keepShown();
}

// A failed reply leaves the last place untouched. A readable one replaces the four fields
// together, so the city and the coordinates belong to the same reply.
bool MY_METEO::readPlace(const HttpRequest& geo) {
    JsonValue place;
    if (!readReply(geo, "geolocation", place)) return false;
    currentCity = place["geoplugin_city"].text();
    currentCountry = place["geoplugin_countryName"].text();
    currentCityLat = place["geoplugin_latitude"].text();
    currentCityLon = place["geoplugin_longitude"].text();
    return true;
}

// The sources are tried in order of preference: the compass, the position kept from before, then a
// fixed one from the configuration. A compass coordinate of 0 is taken as not known yet.
std::optional<std::pair<std::string, std::string>> MY_METEO::knownPosition() const {
    if (compassClass && compassClass->lat != 0 && compassClass->lon != 0)
        return std::pair{numbers::general(compassClass->lat), numbers::general(compassClass->lon)};
    if (keptPosition) return keptPosition;
    const LocationConfig& l = services().config().location;
    // 0, 0 is the keys' default: a fixed position nobody set.
    if (l.source == LocationConfig::Source::fixed &&
        !(l.fixedLatitude == 0 && l.fixedLongitude == 0))
        return std::pair{numbers::general(float(l.fixedLatitude)),
                         numbers::general(float(l.fixedLongitude))};
    return std::nullopt;
}

// The city wins when there is one; the coordinates serve only while it is empty.
std::string MY_METEO::weatherQuery() const {
    if (!currentCity.empty()) return "q=" + percentEncode(currentCity);
    auto [latitude, longitude] = coordinates();
    return "lat=" + percentEncode(latitude) + "&lon=" + percentEncode(longitude);
}

std::pair<std::string, std::string> MY_METEO::coordinates() const {
    // The device's own position, when the compass has one.
    if (compassClass && compassClass->lat != 0 && compassClass->lon != 0)
        return {numbers::general(compassClass->lat), numbers::general(compassClass->lon)};
    return {currentCityLat, currentCityLon};
}

// The result tells whether an icon may be fetched, not whether the weather was shown: the
// temperature is painted in either case.
bool MY_METEO::showWeather(const JsonValue& reply) {
    retrievedCountry = reply["sys"]["country"].text();
    retrievedCity = reply["name"].text();
    const std::string temperature = reply["main"]["temp"].text();
    // An unreadable temperature is taken as 0 K, which gives -2730 tenths and -273 degrees.
    // showDegrees() has no room for that and lights the minus bars, so the fault is visible on the
    // display.
    float tenths = roundedTenths(numbers::parseFloat(temperature).value_or(0.0f));
    // The second test limits the warning to real numbers; text that does not parse is at 0 K
    // already.
    if (!plausible(tenths) && numbers::parseFloat(temperature)) {
        log(fmt::format("MY_METEO: the weather reply's temperature \"{}\" K is not plausible "
                        "(-90 to 60 degrees C); it is read as an unreadable one, 0 K",
                        logExcerpt(temperature)),
            LogLevel::warning);
        tenths = roundedTenths(0.0f);
    }
    const JsonValue& condition = reply["weather"][0];
    conditionID = numbers::parseInt32(condition["id"].text()).value_or(0);
    conditionName = condition["description"].text();
    std::string code = condition["icon"].text();
    bool iconAccepted = acceptableIconCode(code);
    if (!iconAccepted) {
        log(fmt::format("MY_METEO: refused the icon code \"{}\"; no icon is shown",
                        logExcerpt(code)),
            LogLevel::warning);
        code.clear();
    }
    conditionImage = code;

    showTemperature(tenths);
    // The running countdown was set by weatherAnswered(). This period takes effect when
    // MeteoTimer() next rearms it.
    METEO_timer = 900;
    replied();
    return iconAccepted;
}

// Both temperature checks come before any field is changed, so a refused reply leaves the display
// and its state as they were. An unknown weather code also gives false, but only after the
// temperature has been painted.
bool MY_METEO::showOpenMeteo(const JsonValue& reply) {
    const JsonValue& current = reply["current"];
    std::optional<float> celsius = numbers::parseFloat(current["temperature_2m"].text());
    if (!celsius) {
        // Unlike a kelvin reading that fails to parse, nothing here is worth showing.
        log("MY_METEO: the weather reply has no current temperature; the display keeps what it "
            "shows",
            LogLevel::warning);
        return false;
    }
    const float tenths = std::nearbyint(*celsius * 10.0f);
    if (!plausible(tenths)) {
        log(fmt::format(
                "MY_METEO: the weather reply's temperature \"{}\" degrees C is not plausible "
                "(-90 to 60 degrees C); the display keeps what it shows",
                logExcerpt(current["temperature_2m"].text())),
            LogLevel::warning);
        return false;
    }
    const std::string codeText = current["weather_code"].text();
    // 0 is a real code, clear sky, so an unreadable one must not turn into it.
    conditionID = numbers::parseInt32(codeText).value_or(-1);
    auto condition = openmeteo::condition(conditionID);
    if (condition) {
        conditionName = std::string(condition->name);
        // Anything but "0" counts as day.
        conditionImage = openmeteo::iconCode(*condition, current["is_day"].text() != "0");
    } else {
        log(fmt::format("MY_METEO: unknown weather code \"{}\"; no condition picture is shown",
                        logExcerpt(codeText)),
            LogLevel::warning);
        conditionName.clear();
        conditionImage.clear();
    }
    // The reply names no place: the label keeps the geolocation's.
    retrievedCountry = currentCountry;
    retrievedCity = currentCity;
    showTemperature(tenths);
    METEO_timer = 900;
    replied();
    return condition.has_value();
}

void MY_METEO::showTemperature(float tenthsCelsius) {
    // Stays in Celsius whichever unit is on show, because showAge() converts it afresh and
    // keepShown() stores it.
    shownTenths = tenthsCelsius;
    showDegrees(shownDegrees(tenthsCelsius, services().config().units.temperature ==
                                                UnitsConfig::Temperature::fahrenheit));
    showLabel();
}

// With all three digits present, -12 shows as minus, 1, 2 and -5 as off, minus, 5. A 7 shows as
// off, 0, 7, and 104 degrees Fahrenheit as 1, 0, 4. Without the third digit, -10 and below become
// minus bars.
void MY_METEO::showDegrees(long long whole) {
    auto show = [](DigitController* digit, auto&& paint) {
        if (digit) paint(*digit);
    };
    auto minus = [](DigitController& d) { d.setMinus(); };
    auto off = [](DigitController& d) { d.setOff(); };
    auto digit = [](char c) { return [c](DigitController& d) { d.setNumber(c - '0'); }; };
    // Turned off first, because the branches for short values do not touch it and an earlier sign
    // or hundred would stay lit.
    show(temperatureHundreds, off);
    if (whole <= -10) {
        if (temperatureHundreds && whole > -100) {
            const std::string text = numbers::fixed(int(-whole), "00");
            show(temperatureHundreds, minus);
            show(TemeratureDigit1, digit(text[0]));
            show(TemeratureDigit2, digit(text[1]));
            return;
        }
        // The digits cannot hold the value: every minus bar says "colder than that".
        show(temperatureHundreds, minus);
        show(TemeratureDigit1, minus);
        show(TemeratureDigit2, minus);
    } else if (whole < 0) {
        show(TemeratureDigit1, minus);
        show(TemeratureDigit2, digit(char('0' - whole)));
    } else {
        // Degrees Fahrenheit of 100 or more take the third digit; beyond what the digits hold,
        // the first digits show.
        const std::string text = numbers::fixed(int(whole), "00");
        const bool three =
            temperatureHundreds && whole >= 100 &&
            services().config().units.temperature == UnitsConfig::Temperature::fahrenheit;
        size_t first = 0;
        if (three) show(temperatureHundreds, digit(text[first++]));
        show(TemeratureDigit1, digit(text[first]));
        show(TemeratureDigit2, digit(text[first + 1]));
    }
}

void MY_METEO::showLabel() {
    TextMesh* text = CountryLabel ? CountryLabel->textMesh() : nullptr;
    if (!text) return;
    std::string label = "Country : " + retrievedCountry + "\nPlace   : " + retrievedCity;
    if (weatherOld) {
        // In the country's place: the label has room for two lines, and the place is what
        // the weather is of.
        const LocalTime at = localTimeAt(shownAt, services().clock().now().utcOffsetSeconds);
        // The day comes first and each part has two digits: 5 March at 9:07 reads "05.03 09:07".
        // The time is worked out with the clock's present UTC offset.
        label = "Updated : " + numbers::fixed(at.day, "00") + "." + numbers::fixed(at.month, "00") +
                " " + numbers::fixed(at.hour, "00") + ":" + numbers::fixed(at.minute, "00") +
                "\nPlace   : " + retrievedCity;
    }
    text->text = std::move(label);
}

void MY_METEO::showIcon() {
    Renderer* r = myWeatherCondition ? myWeatherCondition->renderer() : nullptr;
    if (!r) return;
    r->material.color = cyan;
    // The downloaded picture only says the code is good; the app's own picture is shown.
    if (TextureRef texture = services().resources().loadTexture(conditionImage)) {
        r->material.mainTexture = texture;
        // Changes only when a texture was loaded, so it names the picture really on show, while
        // conditionImage names the one last asked for.
        shownIcon = conditionImage;
    }
    if (r->material.mainTexture) myWeatherCondition->setActive(true);
    tintCondition();
}

void MY_METEO::tintCondition() {
    Renderer* r = myWeatherCondition ? myWeatherCondition->renderer() : nullptr;
    // With no picture set yet the colour is left alone.
    if (r && !shownIcon.empty()) r->material.color = weatherOld ? oldColor : cyan;
}

long long MY_METEO::now() const { return utcSeconds(services().clock().now()); }

// A time far ahead of the clock counts as old too, as happens when the clock has been set back.
// Being ahead by no more than the limit is tolerated.
bool MY_METEO::isOld(long long at) const {
    const long long age = now() - at;
    return age > oldAfterSeconds || age < -oldAfterSeconds;
}

// Repaints the label, the picture and the digits to match weatherOld, so it has to be called after
// that flag or shownAt changes. The digit colours are set before showDegrees() so that it paints
// with the new ones.
void MY_METEO::showAge() {
    showLabel();
    tintCondition();
    // The digits greyed too, so a glance does not take old degrees for today's.
    DigitController* digits[] = {temperatureHundreds, TemeratureDigit1, TemeratureDigit2};
    for (size_t i = 0; i < 3; ++i)
        if (digits[i]) digits[i]->c_on = weatherOld ? oldColor : digitColors[i];
    // A negative shownAt means that no weather has been shown, so there are no degrees to repaint.
    if (shownAt >= 0)
        showDegrees(shownDegrees(shownTenths, services().config().units.temperature ==
                                                  UnitsConfig::Temperature::fahrenheit));
}

// Called after showTemperature(), so the repaint uses the new degrees and clears the grey of older
// weather. replyShown keeps a cache read that finishes late from painting over this reply.
void MY_METEO::replied() {
    replyShown = true;
    shownAt = now();
    weatherOld = false;
    showAge();
}

void MY_METEO::checkAge() {
    ageCountdown -= deltaTime();
    if (ageCountdown > 0) return;
    ageCountdown = 60;
    if (shownAt < 0) return;
    const bool old = isOld(shownAt);
    // Repaints only on a change, which can go either way: once the clock is corrected, weather
    // marked old may count as fresh again.
    if (old == weatherOld) return;
    weatherOld = old;
    showAge();
}

void MY_METEO::keepShown() {
    Cache* cache = services().cacheIn;
    if (!cache || shownAt < 0) return;
    KeptWeather kept;
    // The time of the reply, not of this write, so writing the entry again for a picture or place
    // does not make the weather look younger.
    kept.at = shownAt;
    kept.tenths = shownTenths;
    kept.country = retrievedCountry;
    kept.city = retrievedCity;
    kept.id = conditionID;
    kept.name = conditionName;
    // The picture on show and not the one asked for, so the next run does not look for one that
    // failed to load.
    kept.icon = shownIcon;
    cache->write(keptKey, kept.encode());
}

Task MY_METEO::ShowKept() {
    Cache* cache = services().cacheIn;
    if (!cache) co_return;
    CacheReadRef read = cache->read(keptKey);
    co_await untilDone(read);
    // A reply may have been shown while the cache was being read; it is newer, so the kept weather
    // is dropped.
    if (!read->bytes || replyShown) co_return;
    std::optional<KeptWeather> kept = KeptWeather::decode(*read->bytes);
    if (!kept) {
        log("MY_METEO: the weather kept from the last run cannot be read; it is not shown",
            LogLevel::warning);
        co_return;
    }
    retrievedCountry = kept->country;
    retrievedCity = kept->city;
    conditionID = kept->id;
    conditionName = kept->name;
    conditionImage = kept->icon;
    shownAt = kept->at;
    // Set before showTemperature(), because the label it paints depends on this flag.
    weatherOld = isOld(shownAt);
    showTemperature(kept->tenths);
    Renderer* r = myWeatherCondition ? myWeatherCondition->renderer() : nullptr;
    TextureRef texture =
        conditionImage.empty() ? nullptr : services().resources().loadTexture(conditionImage);
    if (r && texture) {
        r->material.mainTexture = texture;
        shownIcon = conditionImage;
        myWeatherCondition->setActive(true);
    }
    // Needed after the picture is in place: tintCondition() does nothing while shownIcon is empty,
    // and the digits have not been greyed yet.
    showAge();
}

// Fills out only on success. A failed transfer and a body that is not JSON both give false after
// logging, so callers need no separate check.
bool MY_METEO::readReply(const HttpRequest& request, std::string_view what, JsonValue& out) const {
    if (!request.error.empty()) {
        logError(request.error);
        return false;
    }
    JsonReading reading = services().json().read(request.body);
    if (!reading.error.empty()) {
        // Treated as a failed request: a garbled reply must not wipe what the last one showed.
        log(fmt::format("MY_METEO: the {} reply is not JSON: {}", what, hidden(reading.error)),
            LogLevel::warning);
        return false;
    }
    out = std::move(reading.root);
    return true;
}

void MY_METEO::logError(std::string_view error) const {
    log("WWW error: " + hidden(std::string(error)));
}

// The weather request carries the key in its URL, so a message that quotes the URL would otherwise
// put the key in the log.
std::string MY_METEO::hidden(std::string text) const {
    return maskSecret(text, services().config().weatherApiKey);
}

}  // namespace cruscotto
