#pragma once
// Map tiles of 256 pixels, in the XYZ scheme of web maps (Web Mercator, row 0 at the north):
// where a tiled map's pictures come from. Called from the map's worker thread only, never on
// the frame: a source may wait on the disk.
#include <optional>
#include <string>
#include <vector>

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
    // Once, on the thread that then asks for tiles and before it does: readies the source, which
    // may wait on the disk (a file opens here). Why it cannot serve, or empty when it can.
    virtual std::string prepare() { return {}; }
    // From any thread: a call under way returns as soon as it can, and every later one finds
    // nothing, so that the map going away waits for no lookup.
    virtual void stop() {}
    // What went wrong since the last call, one log line each.
    virtual std::vector<std::string> takeNotes() { return {}; }
    // The credit the source's own data asks for, once prepared; may be empty.
    virtual std::string attribution() const { return {}; }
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
