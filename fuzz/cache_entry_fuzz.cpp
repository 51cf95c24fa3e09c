// Feeds arbitrary bytes to the readers of what the cache folder and the tile servers hand back:
// a cache entry's header, a kept tile's freshness line, the caching and Retry-After headers of a
// reply, an MBTiles file's attribution and the weather the station kept. Checked: an entry that
// reads back is the payload its header describes and writes back to the same bytes; a freshness
// time is never before the policy's week, a time to ask again is a number; an attribution is at
// most 120 bytes of whole characters and keeps no tag; a kept weather holds only numbers in their
// ranges, and writes back to the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/cache_folder.hpp"
#include "platform/maps/tile_policy.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "platform/mbtiles/mbtiles_file.hpp"
#include "text/utf8.hpp"
#include "weather/kept_weather.hpp"
#include "weather/my_meteo.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cruscotto;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string why;
    if (auto payload = CacheFolder::decode(bytes, why)) {
        check(why.empty());
        check(CacheFolder::encode(*payload) == bytes);
    } else {
        check(!why.empty());
    }
    check(CacheFolder::decode(CacheFolder::encode(bytes), why) == std::string(bytes));

    if (auto tile = XyzTiles::decode(bytes)) check(tile->bytes.size() < size);

    // The first line as Cache-Control, the rest as Expires.
    const size_t line = bytes.find('\n');
    const std::string_view control = bytes.substr(0, line);
    const std::string_view expires = line == std::string_view::npos ? "" : bytes.substr(line + 1);
    const double now = 1718900000;
    const double until = tiles::freshUntil(control, expires, now);
    check(!std::isnan(until) && until >= now + tiles::minimumFreshSeconds);
    if (auto date = tiles::httpDate(expires)) check(std::isfinite(*date));
    // A busy server's Retry-After: seconds from now, or a date.
    if (auto at = tiles::retryAfter(control, now)) check(std::isfinite(*at));

    const std::string plain = plainAttribution(bytes);
    check(plain.size() <= 120);
    // Every "<" of the input opens a tag that goes; only an entity gives one back.
    if (bytes.find('&') == std::string_view::npos) check(plain.find('<') == std::string::npos);
    for (size_t at = 0; at < plain.size();) at += utf8::at(plain, at).length;

    if (auto kept = KeptWeather::decode(bytes)) {
        check(kept->at >= 0 && kept->at <= KeptWeather::latestAt);
        check(kept->tenths >= KeptWeather::absoluteZeroTenths &&
              kept->tenths <= MY_METEO::hottestTenths);
        auto again = KeptWeather::decode(kept->encode());
        check(again && again->at == kept->at && again->id == kept->id && again->icon == kept->icon);
    }
    return 0;
}
