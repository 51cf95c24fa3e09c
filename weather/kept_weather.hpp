#pragma once
// The weather the station last showed, as it keeps it in the cache folder for the next run: one
// "name value" line each under a title line. The entry comes back from a folder anyone may have
// written to, so every number is checked against the range the station can have written.
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto {

struct KeptWeather {
    long long at = 0;  // when it was shown, seconds since 1970 (UTC)
    float tenths = 0;  // tenths of a degree Celsius
    std::string country;
    std::string city;
    int id = 0;  // the condition code
    std::string name;
    std::string icon;  // the condition picture on show, or empty

    // Times the station can have written: 1970 to the end of the year 9999.
    static constexpr long long latestAt = 253402300799;
    // Tenths run from absolute zero (what an unreadable reading shows) to the hottest plausible.
    static constexpr float absoluteZeroTenths = -2730;

    std::string encode() const;
    // None when the entry is not one, or a value is missing, out of range or not a number.
    static std::optional<KeptWeather> decode(std::string_view entry);
};

}  // namespace cruscotto
