/*
 * Turns the caching and retry headers of a tile reply into absolute times on the caller's clock.
 * freshUntil looks at Cache-Control first and Expires second, and retryAfter accepts a count of
 * seconds or a date; both leave dates to httpDate. Since those dates count from 1970, the now
 * passed in must do so too. Text that cannot be read gives none, which freshUntil turns into its
 * minimum.
 */
#include "platform/maps/tile_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/local_clock.hpp"
#include "text/number_format.hpp"

namespace cruscotto::tiles {

namespace {

// The seconds of a "max-age=N" directive, none when there is none.
std::optional<double> maxAge(std::string_view header) {
    // Directive names are matched without regard to case.
    std::string lower(header);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    size_t at = 0;
    while ((at = lower.find("max-age", at)) != std::string::npos) {
        // A directive of its own, not the tail of s-maxage or another name.
        const bool starts = at == 0 || lower[at - 1] == ',' || lower[at - 1] == ' ';
        // Moves past the name before any check can continue the loop, so each search starts
        // further on. In "public, max-age=86400" the name is found at 8 and reading resumes at 15,
        // on the equals sign.
        at += 7;
        if (!starts) continue;
        size_t p = at;
        while (p < lower.size() && lower[p] == ' ') ++p;
        if (p >= lower.size() || lower[p] != '=') continue;
        ++p;
        while (p < lower.size() && lower[p] == ' ') ++p;
        if (p < lower.size() && lower[p] == '"') ++p;
        size_t end = p;
        while (end < lower.size() && std::isdigit((unsigned char)lower[end])) ++end;
        // No digits, or more than twelve, makes this directive unusable, and the search goes on to
        // a later one.
        if (end == p || end - p > 12) continue;
        return numbers::parseDouble(std::string_view(lower).substr(p, end - p));
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> httpDate(std::string_view t) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters, each field in its place.
    if (t.size() != 29 || t[3] != ',' || t[4] != ' ' || t[7] != ' ' || t[11] != ' ' ||
        t[16] != ' ' || t[19] != ':' || t[22] != ':' || t[25] != ' ' || t.substr(26) != "GMT")
        return std::nullopt;
    static constexpr std::array<std::string_view, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Checks each character first, so a sign or a padding space is refused rather than left to the
    // parser.
    auto number = [&](size_t at, size_t n) -> std::optional<int> {
        for (size_t i = at; i < at + n; ++i)
            if (!std::isdigit((unsigned char)t[i])) return std::nullopt;
        return numbers::parseInt32(t.substr(at, n));
    };
    LocalTime when;
    auto month = std::find(months.begin(), months.end(), t.substr(8, 3));
    auto day = number(5, 2), year = number(12, 4), hour = number(17, 2), minute = number(20, 2),
         second = number(23, 2);
    // Second 60 is let through for leap seconds.
    if (month == months.end() || !day || !year || !hour || !minute || !second || *day < 1 ||
        *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    when.year = *year;
    when.month = int(month - months.begin()) + 1;
    when.day = *day;
    when.hour = *hour;
    when.minute = *minute;
    when.second = *second;
    // when.utcOffsetSeconds keeps its default of 0, so the fields are taken as GMT.
    return double(utcSeconds(when));
}

std::optional<double> retryAfter(std::string_view header, double now) {
    if (header.empty()) return std::nullopt;
    if (std::all_of(header.begin(), header.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; })) {
        // Past what a number of ours holds exactly: a very long wait all the same.
        if (header.size() > 9) return now + 1e9;
        // "120" at a now of 1000 gives 1120. A date in the past comes back as it is, earlier than
        // now.
        auto seconds = numbers::parseDouble(header);
        return seconds ? std::optional<double>(now + *seconds) : std::nullopt;
    }
    return httpDate(header);
}

double freshUntil(std::string_view cacheControl, std::string_view expires, double now) {
    double until = now + minimumFreshSeconds;
    // A readable max-age decides alone, even when Expires is later. One day still gives now +
    // 604800, the minimum, while fourteen days give now + 1209600.
    if (auto age = maxAge(cacheControl))
        until = std::max(until, now + *age);
    else if (auto date = httpDate(expires))
        until = std::max(until, *date);
    return until;
}

}  // namespace cruscotto::tiles
