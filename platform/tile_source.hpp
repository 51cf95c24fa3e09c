#pragma once
// Map tiles of 256 pixels, in the XYZ scheme of web maps (Web Mercator, row 0 at the north):
// where a tiled map's pictures come from. Called from the map's worker thread only, never on
// the frame: a source may wait on the disk.
#include <optional>
#include <string>

namespace cruscotto {

struct TileKey {
    int z = 0, x = 0, y = 0;
    friend bool operator==(const TileKey&, const TileKey&) = default;
    friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

struct StoredTile {
    std::string bytes;  // a PNG
    // Seconds of the wall clock (as the map's clock counts them) after which the tile should be
    // fetched again; it is shown until a newer one comes.
    double freshUntil = 0;
};

class TileSource {
public:
    virtual ~TileSource() = default;
    // None when the source has no such tile.
    virtual std::optional<StoredTile> tile(const TileKey& key) = 0;
    virtual int minZoom() const = 0;
    virtual int maxZoom() const = 0;
    // Sources that fetch their tiles: the URL of one, and what to keep of one that came.
    virtual bool fetches() const { return false; }
    virtual std::string url(const TileKey&) const { return {}; }
    virtual void keep(const TileKey&, const StoredTile&) {}
};

}  // namespace cruscotto
