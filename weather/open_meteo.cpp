/*
 * Builds the path and query of a forecast request and turns the weather code of its reply into a
 * picture code. That second part takes two calls: condition() looks the number up in a fixed
 * table, and iconCode() adds the day or night letter to the kind it found. No state is kept
 * between calls.
 */
#include "weather/open_meteo.hpp"

#include <array>

#include "text/url_encoding.hpp"

namespace cruscotto::openmeteo {

namespace {

// The views in a Condition point at string literals, so a copy taken out of the table stays valid
// for the whole run.
struct Row {
    int code;
    Condition condition;
};

// WMO 4677 codes as Open-Meteo uses them, on the nine pictures of the condition families:
// 01 clear, 02 few clouds, 03 scattered, 04 overcast, 09 showers and drizzle, 10 rain,
// 11 thunderstorm, 13 snow and freezing rain, 50 fog.
constexpr std::array<Row, 28> table = {{
    {0, {"01", "clear sky"}},
    {1, {"02", "mainly clear"}},
    {2, {"03", "partly cloudy"}},
    {3, {"04", "overcast"}},
    {45, {"50", "fog"}},
    {48, {"50", "depositing rime fog"}},
    {51, {"09", "light drizzle"}},
    {53, {"09", "moderate drizzle"}},
    {55, {"09", "dense drizzle"}},
    {56, {"09", "light freezing drizzle"}},
    {57, {"09", "dense freezing drizzle"}},
    {61, {"10", "slight rain"}},
    {63, {"10", "moderate rain"}},
    {65, {"10", "heavy rain"}},
    {66, {"13", "light freezing rain"}},
    {67, {"13", "heavy freezing rain"}},
    {71, {"13", "slight snow fall"}},
    {73, {"13", "moderate snow fall"}},
    {75, {"13", "heavy snow fall"}},
    {77, {"13", "snow grains"}},
    {80, {"09", "slight rain showers"}},
    {81, {"09", "moderate rain showers"}},
    {82, {"09", "violent rain showers"}},
    {85, {"13", "slight snow showers"}},
    {86, {"13", "heavy snow showers"}},
    {95, {"11", "thunderstorm"}},
    {96, {"11", "thunderstorm with slight hail"}},
    {99, {"11", "thunderstorm with heavy hail"}},
}};

}  // namespace

// Both coordinates are percent-encoded, so a stray "&" or space in one cannot split the query.
std::string query(std::string_view latitude, std::string_view longitude) {
    return "/v1/forecast?latitude=" + percentEncode(latitude) +
           "&longitude=" + percentEncode(longitude) + "&current=temperature_2m,weather_code,is_day";
}

std::optional<Condition> condition(int wmoCode) {
    // A code in a gap of the table, such as 4 or 50, falls through to nullopt, so the result has
    // to be tested before it goes to iconCode().
    for (const Row& r : table)
        if (r.code == wmoCode) return r.condition;
    return std::nullopt;
}

std::string iconCode(const Condition& c, bool day) {
    return std::string(c.kind) + (day ? "d" : "n");
}

}  // namespace cruscotto::openmeteo
