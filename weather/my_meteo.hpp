#pragma once
// The weather station: public IP address from an IP-echo page, its place from an IP
// geolocation service, the current weather for that place; temperature on two seven-segment
// digits, country and place in a 3D text, a condition picture and a network indicator. The
// weather comes from OpenWeatherMap, or from Open-Meteo, which needs no key and, with the car's
// position known (a fix, the kept position or a fixed one), no address or place either. What
// was last shown is kept in the cache folder and shown at the next start until a reply comes,
// marked old once it is more than an hour old.
//
// Each check and each update sets when the next comes, counted from its answer: 900 s after an
// answer, and while they get none 30 s, then twice as long each time up to 900 s, so a short
// first period from the scene shows the weather soon after start without asking every few
// seconds while the car is offline.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"
#include "platform/json_reader.hpp"

namespace cruscotto {

class Compass;
class DigitController;
class Renderer;
class SceneObject;

class MY_METEO : public Component {
public:
    static constexpr std::string_view kind = "MY_METEO";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    void MeteoTimer();
    void IpTimer();
    // Each call begins a new, independent run; runs may overlap.
    Task IpCheck();
    Task SendRequest();
    // Shows the weather kept from an earlier run, unless a reply came first. Begun at start.
    Task ShowKept();

    // The address in an IP-echo body: after the body's first ":" up to the next "<" (or the
    // end of that line when no "<" follows), untrimmed; empty when the body has no "Address:".
    static std::string ipFromEcho(std::string_view body);
    // Tenths of a degree Celsius from kelvins, rounded to the nearest, an exact half to even.
    static float roundedTenths(float kelvin);
    // Whole degrees from tenths of a degree Celsius: Celsius, the tenths truncated toward zero,
    // or Fahrenheit, its tenths rounded (to even) and truncated the same way.
    static long long shownDegrees(float tenthsCelsius, bool fahrenheit);
    // Weather icon codes name a URL path and a resource path: letters, digits, "-" and "_",
    // at most 16 of them (empty is the code of a reply that gave none).
    static bool acceptableIconCode(std::string_view code);

    SceneObject* myWeatherCondition = nullptr;
    std::string currentIP;
    std::string currentCountry;
    std::string currentCity;
    std::string currentCityLat;
    std::string currentCityLon;
    std::string retrievedCountry;
    std::string retrievedCity;
    int conditionID = 0;
    std::string conditionName;
    std::string conditionImage;
    SceneObject* networkIconIndicator = nullptr;
    Renderer* networkIconIndicatorRenderer = nullptr;
    Color offColor{0.2f, 0.2f, 0.2f, 1};
    Color onColor{1, 1, 1, 1};
    float METEO_timer = 900;
    float METEO_targetTimer = 900;
    float IP_timer = 900;
    float IP_targetTimer = 900;
    bool firstMeteoRequestDone = false;
    // The compass on "ComapssGear", whose lat and lon the station reads; none without one.
    Compass* compassClass = nullptr;
    DigitController* TemeratureDigit1 = nullptr;
    DigitController* TemeratureDigit2 = nullptr;
    SceneObject* CountryLabel = nullptr;
    // "DIGIT_TEMP0", left of the two: hundreds of degrees Fahrenheit, and the minus of -10 and
    // colder. A scene without it shows what two digits can.
    DigitController* temperatureHundreds = nullptr;
    // The weather shown is more than an hour old: the label says when it is from (in the
    // country's line), and the digits and the condition picture are greyed.
    bool weatherOld = false;
    Color oldColor{0.45f, 0.5f, 0.55f, 1};

    // A reply this much older than the clock is old; so is one this much ahead of it, since
    // its age is then unknown (a clock set back, or a kept entry from nowhere).
    static constexpr long long oldAfterSeconds = 3600;
    // Readings outside -90 to 60 degrees Celsius, in tenths, are no weather on Earth: they are
    // taken as unreadable, as the provider's own unreadable value is.
    static constexpr float coldestTenths = -900;
    static constexpr float hottestTenths = 600;
    static bool plausible(float tenthsCelsius) {
        return tenthsCelsius >= coldestTenths && tenthsCelsius <= hottestTenths;
    }
    // The period after an answer, and the first and longest wait while there is none.
    static constexpr float answeredPeriod = 900, firstRetry = 30;
    static constexpr const char* keptKey = "weather/last";

private:
    // The next check's or update's countdown, from its answer (or the lack of one).
    void ipAnswered(bool found);
    void weatherAnswered(bool read);
    // The car's own position for a service asked by coordinates: the compass's fix, else the
    // kept position, else a fixed one; none without.
    std::optional<std::pair<std::string, std::string>> knownPosition() const;
    // Reads a geolocation reply into the place fields; false when there was none to read.
    bool readPlace(const HttpRequest& geo);
    std::string weatherQuery() const;
    // The place for a service asked by coordinates: the compass's, else the geolocation's.
    std::pair<std::string, std::string> coordinates() const;
    // Steps of a weather reply that was read; false when its icon code was refused.
    bool showWeather(const JsonValue& reply);
    // An Open-Meteo reply: false when it holds no weather.
    bool showOpenMeteo(const JsonValue& reply);
    void showTemperature(float tenthsCelsius);
    void showDegrees(long long whole);
    void showLabel();
    void showIcon();
    void tintCondition();
    // The label, the picture and the digits as old or fresh.
    void showAge();
    // After a reply was shown: its time, and the display fresh again.
    void replied();
    // The kept copy for the next run, written once for each reply that changed what shows.
    void keepShown();
    void checkAge();
    bool isOld(long long at) const;
    long long now() const;
    // The reply as JSON; a failed request or a reply that is not JSON logs and gives none.
    bool readReply(const HttpRequest& request, std::string_view what, JsonValue& out) const;
    void logError(std::string_view error) const;
    std::string hidden(std::string text) const;

    float ipBackOff = 0, weatherBackOff = 0;  // the last wait without an answer; 0: none
    std::optional<std::pair<std::string, std::string>> keptPosition;
    bool replyShown = false;  // in this run
    float shownTenths = 0;
    long long shownAt = -1;  // seconds of the local clock; none yet
    std::string shownIcon;   // the condition picture on show
    float ageCountdown = 60;
    Color digitColors[3] = {};  // the digits' own lit colour, hundreds first
};

}  // namespace cruscotto
