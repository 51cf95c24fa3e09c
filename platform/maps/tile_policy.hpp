#pragma once
// How long a fetched tile is kept before it is fetched again: as long as the server's
// Cache-Control max-age, or else its Expires, allows, and never less than seven days (tile
// servers' usage policies ask for that much). A tile past its time is still shown until a new
// one comes, offline for as long as that takes.
#include <optional>
#include <string_view>

namespace cruscotto::tiles {

constexpr double minimumFreshSeconds = 7 * 24 * 3600.0;

// Seconds of the clock now counts in after which the tile is due again.
double freshUntil(std::string_view cacheControl, std::string_view expires, double now);
// An HTTP date in its standard form ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since 1970;
// none for any other text.
std::optional<double> httpDate(std::string_view text);
// When a Retry-After header ("120", or an HTTP date) lets the server be asked again, in the clock
// now counts in; none for an empty or unreadable one.
std::optional<double> retryAfter(std::string_view header, double now);

}  // namespace cruscotto::tiles
