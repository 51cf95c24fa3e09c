/*
 * Turns the last shown weather into a short text entry and back. encode() writes a title line and
 * then one line per value; decode() insists on the title, gathers the other lines by name, and
 * gives a result only when the numbers and the icon code pass their checks. The order of the value
 * lines does not matter, and unknown names are ignored.
 */
#include "weather/kept_weather.hpp"

#include <algorithm>
#include <map>

#include "text/number_format.hpp"
#include "weather/my_meteo.hpp"

namespace cruscotto {

namespace {

// decode() wants exactly this first line, so changing it makes it refuse the entries already kept.
constexpr std::string_view title = "cruscotto weather 1";

// One line per value; texts lose their line breaks.
std::string line(std::string_view name, std::string value) {
    // A break inside a value would start a line of its own, which decode() could take for another
    // value: a city "A\nid 5" is written as "A id 5".
    std::replace(value.begin(), value.end(), '\n', ' ');
    std::replace(value.begin(), value.end(), '\r', ' ');
    return std::string(name) + " " + value + "\n";
}

}  // namespace

std::string KeptWeather::encode() const {
    std::string text = std::string(title) + "\n";
    text += line("at", numbers::general(double(at)));
    text += line("tenths", numbers::general(tenths));
    text += line("country", country);
    text += line("city", city);
    text += line("id", numbers::integer(id));
    text += line("name", name);
    text += line("icon", icon);
    return text;
}

std::optional<KeptWeather> KeptWeather::decode(std::string_view entry) {
    std::map<std::string, std::string, std::less<>> values;
    std::string_view rest = entry;
    bool titled = false;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view l = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!titled) {
            if (l != title) return std::nullopt;
            titled = true;
            continue;
        }
        // Only the first space separates, so "city New York" keeps its whole value. A name that
        // comes twice keeps the later value.
        const size_t space = l.find(' ');
        if (space != std::string_view::npos)
            values[std::string(l.substr(0, space))] = std::string(l.substr(space + 1));
    }
    // An absent name reads as empty text, so a missing country, city or name is accepted as empty.
    auto value = [&](std::string_view name) {
        auto it = values.find(name);
        return it == values.end() ? std::string_view() : std::string_view(it->second);
    };
    const auto at = numbers::parseDouble(value("at"));
    const auto tenths = numbers::parseFloat(value("tenths"));
    const auto id = numbers::parseInt32(value("id"));
    // Written as whole seconds and whole tenths; the comparisons also refuse what is no number.
    if (!titled || !at || !(*at >= 0 && *at <= double(latestAt)) || !tenths ||
        !(*tenths >= absoluteZeroTenths && *tenths <= MY_METEO::hottestTenths) || !id ||
        !MY_METEO::acceptableIconCode(value("icon")))
        return std::nullopt;
    KeptWeather kept;
    kept.at = (long long)*at;
    kept.tenths = *tenths;
    kept.country = std::string(value("country"));
    kept.city = std::string(value("city"));
    kept.id = *id;
    kept.name = std::string(value("name"));
    kept.icon = std::string(value("icon"));
    return kept;
}

}  // namespace cruscotto
