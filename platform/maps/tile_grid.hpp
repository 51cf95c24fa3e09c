#pragma once
// Web Mercator tiles for a map view: the zoom whose pixels come nearest to the view's, the
// tiles a picture of it needs, and the picture composed from them (bilinear, so that a zoom
// between two tile zooms looks as smooth as either). The picture spans the view's longitudes
// across its width and keeps the Mercator shape, so streets meet at their true angles.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/map_pictures.hpp"
#include "platform/tile_source.hpp"

namespace cruscotto::tiles {

constexpr int side = 256;
// Mercator's limit: the world is square up to here.
constexpr double maxLatitude = 85.0511287798;
// A picture that would need more tiles than this across (a view far wider than the source's
// zooms reach) shows the ground alone rather than decode hundreds of tiles.
constexpr int maxSpan = 8;
// Where no tile is: the map's own dark ground.
constexpr std::uint8_t ground[4] = {0x1d, 0x26, 0x31, 0xff};

// The zoom nearest (in steps of two) to the view's pixels: a box of 2 × scale degrees of
// longitude over width pixels, against 360 degrees over 256 × 2^zoom.
int zoomFor(const MapView& view, int minZoom, int maxZoom);

struct Placement {
    int zoom = 0;
    double centreX = 0, centreY = 0;  // world pixels at that zoom
    double step = 1;                  // world pixels per picture pixel
    int width = 0, height = 0;        // the picture's pixels
};
Placement place(const MapView& view, int zoom);

// The tiles the picture needs, those nearest its centre first; columns wrap around the globe,
// rows beyond the poles are left out; none past maxSpan.
std::vector<TileKey> tilesFor(const Placement& p);

// Composes pictures, keeping its scratch space from one to the next. One thread at a time.
class Composer {
public:
    // tile(key): the 256 × 256 tile, or null where there is none (the ground shows).
    using Lookup = std::function<const Image*(const TileKey&)>;
    Image compose(const Placement& p, const Lookup& tile);

private:
    std::vector<std::uint8_t> mosaic_;
    std::vector<size_t> columns_;  // per picture column: the byte of its left sample in a row
    std::vector<unsigned> weights_;
};

}  // namespace cruscotto::tiles
