#pragma once
// Tiles of an XYZ tile server ("https://tile.example.org/{z}/{x}/{y}.png"), kept in the cache
// folder once fetched, each with the time it is good for. The map fetches them; this only says
// where, and keeps what came.
#include <string>

#include "platform/cache_store.hpp"
#include "platform/tile_source.hpp"

namespace cruscotto {

class XyzTiles final : public TileSource {
public:
    XyzTiles(CacheStore& store, std::string urlTemplate, int maxZoom = 19);
    // Why a template cannot serve (empty when it can): http or https, {z}, {x} and {y} in it.
    static std::string fault(const std::string& urlTemplate);

    std::optional<StoredTile> tile(const TileKey& key) override;
    int minZoom() const override { return 0; }
    int maxZoom() const override { return maxZoom_; }
    bool fetches() const override { return true; }
    std::string url(const TileKey& key) const override;
    void keep(const TileKey& key, const StoredTile& tile) override;

    // The cache entry of a tile; tiles of different servers never share one.
    std::string entryKey(const TileKey& key) const;
    static std::string encode(const StoredTile& tile);
    static std::optional<StoredTile> decode(std::string_view entry);

private:
    CacheStore& store_;
    std::string template_;
    std::string folder_;
    int maxZoom_;
};

}  // namespace cruscotto
