#pragma once
// Open-Meteo's current weather, which needs no key: the request and the WMO weather codes of
// its reply as the station's condition pictures (the table is in docs/weather.md).
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto::openmeteo {

// The path and query for the current weather at a place; the coordinates as given.
std::string query(std::string_view latitude, std::string_view longitude);

struct Condition {
    std::string_view kind;  // the picture without its day or night letter: "01" .. "50"
    std::string_view name;  // the WMO wording, in lower case
};
// None for a code the WMO table does not have.
std::optional<Condition> condition(int wmoCode);
// The condition picture: the kind and "d" by day, "n" by night.
std::string iconCode(const Condition& c, bool day);

}  // namespace cruscotto::openmeteo
