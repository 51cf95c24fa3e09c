/*
 * Fills a URL template with a tile's zoom, column and row, and keeps fetched tiles in the cache
 * store, each entry a text line with the freshness time followed by the image bytes. keep() and
 * tile() mirror each other: both name the entry through entryKey(), and what encode() writes
 * decode() takes apart. A missing entry and a malformed one both come back as none. A tile past
 * its time is still returned, with that time, for the caller to judge.
 */
#include "platform/maps/xyz_tiles.hpp"

#include "platform/files/cache_folder.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

constexpr std::string_view title = "fresh-until ";

std::string replaced(std::string text, std::string_view name, int value) {
    const std::string digits = numbers::integer(value);
    // Each search starts again from the front, so a repeated placeholder is filled everywhere; it
    // ends because digits never contain the name.
    for (size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, name.size(), digits);
    return text;
}

}  // namespace

// folder_ hashes template_, not the moved-from parameter, so template_ must stay declared before
// folder_.
XyzTiles::XyzTiles(CacheStore& store, std::string urlTemplate, int maxZoom)
    : store_(store),
      template_(std::move(urlTemplate)),
      folder_("tile/" + hexName(fnv1a64(template_))),
      maxZoom_(maxZoom) {}

std::string XyzTiles::fault(const std::string& t) {
    if (!t.starts_with("http://") && !t.starts_with("https://"))
        return "it must start with http:// or https://";
    for (std::string_view part : {"{z}", "{x}", "{y}"})
        if (t.find(part) == std::string::npos) return "it has no " + std::string(part);
    // "{s}" and the like name several servers or a key: the URL must name one.
    std::string rest = t;
    for (std::string_view part : {"{z}", "{x}", "{y}"})
        for (size_t at; (at = rest.find(part)) != std::string::npos;) rest.erase(at, part.size());
    if (rest.find_first_of("{}") != std::string::npos)
        return "it has a placeholder other than {z}, {x} and {y}";
    return {};
}

std::string XyzTiles::url(const TileKey& key) const {
    return replaced(replaced(replaced(template_, "{z}", key.z), "{x}", key.x), "{y}", key.y);
}

std::string XyzTiles::entryKey(const TileKey& key) const {
    return folder_ + "/" + numbers::integer(key.z) + "/" + numbers::integer(key.x) + "/" +
           numbers::integer(key.y);
}

std::string XyzTiles::encode(const StoredTile& tile) {
    return std::string(title) + numbers::general(tile.freshUntil) + "\n" + tile.bytes;
}

// Only the first newline separates the time from the image, so newlines within the image bytes
// survive.
std::optional<StoredTile> XyzTiles::decode(std::string_view entry) {
    if (!entry.starts_with(title)) return std::nullopt;
    const size_t end = entry.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    auto until = numbers::parseDouble(entry.substr(title.size(), end - title.size()));
    if (!until) return std::nullopt;
    return StoredTile{std::string(entry.substr(end + 1)), *until};
}

std::optional<StoredTile> XyzTiles::tile(const TileKey& key) {
    auto entry = store_.load(entryKey(key));
    if (!entry) return std::nullopt;
    return decode(*entry);
}

void XyzTiles::keep(const TileKey& key, const StoredTile& tile) {
    store_.store(entryKey(key), encode(tile));
}

}  // namespace cruscotto
