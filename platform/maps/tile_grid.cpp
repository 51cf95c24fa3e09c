/*
 * Turns a map view into world pixel coordinates at one zoom, and from there into a list of tiles
 * or a finished picture. zoomFor picks the zoom, place computes the centre and step, and both
 * tilesFor and Composer::compose take the resulting Placement. They share spanOf and the same
 * width limit, so the listed tiles are the ones composing asks for. compose copies the tiles into
 * one mosaic and samples that with integer arithmetic.
 */
#include "platform/maps/tile_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cruscotto::tiles {

namespace {

constexpr double pi = 3.14159265358979323846;

// Rounds down for negative numbers as well, where plain division rounds towards zero: pixel -1
// over 256 gives tile -1, not 0. b must be positive.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The tile columns and rows the picture's samples touch: each pixel samples the world at its
// centre, between the two world pixels either side (the second one only when it has weight).
struct Span {
    long long x0, x1, y0, y1;
};

Span spanOf(const Placement& p) {
    auto range = [&](double centre, int pixels, long long& lo, long long& hi) {
        // The last -0.5 turns a position measured from pixel edges into one measured from pixel
        // centres. With centre 256, 512 pixels and step 1 the samples run from 0 to 511, tiles 0
        // and 1; moving the centre to 256.5 makes the last one 511.5, which also needs pixel 512
        // and so tile 2.
        const double first = centre + (0.5 - pixels / 2.0) * p.step - 0.5;
        const double last = centre + (pixels - 0.5 - pixels / 2.0) * p.step - 0.5;
        lo = floorDiv((long long)std::floor(first), side);
        hi = floorDiv((long long)std::ceil(last), side);
    };
    Span s;
    range(p.centreX, p.width, s.x0, s.x1);
    range(p.centreY, p.height, s.y0, s.y1);
    return s;
}

}  // namespace

// For scale 0.05 and 512 pixels the quotient is 7200, whose logarithm is about 12.8, so zoom 13. A
// view without a usable scale or width gets maxZoom.
int zoomFor(const MapView& view, int minZoom, int maxZoom) {
    if (!(view.scale > 0) || view.width <= 0) return maxZoom;
    const double z = std::log2(360.0 * view.width / (2.0 * side * double(view.scale)));
    if (!std::isfinite(z)) return maxZoom;
    return int(std::clamp(std::lround(z), long(minZoom), long(maxZoom)));
}

// Longitude maps linearly to x and latitude through the Mercator formula to y, with y growing
// southwards. At zoom 1 the world is 512 pixels wide and the point 0, 0 lands at 256, 256.
Placement place(const MapView& view, int zoom) {
    Placement p;
    p.zoom = zoom;
    p.width = view.width;
    p.height = view.height;
    const double world = side * std::ldexp(1.0, zoom);
    // Clamped because the formula runs off to infinity at the poles.
    const double lat = std::clamp(double(view.lat), -maxLatitude, maxLatitude) * pi / 180;
    p.centreX = (double(view.lon) + 180.0) / 360.0 * world;
    p.centreY = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / pi) / 2.0 * world;
    // At zoom 13, scale 0.05 over 512 pixels gives a step of about 1.14. The same step serves both
    // axes, which keeps the Mercator shape.
    p.step = view.width > 0 ? 2.0 * double(view.scale) / 360.0 * world / view.width : 1;
    // A zero or non-finite step would make the sampling meaningless, so it falls back to one world
    // pixel per picture pixel.
    if (!std::isfinite(p.step) || p.step <= 0) p.step = 1;
    return p;
}

std::vector<TileKey> tilesFor(const Placement& p) {
    const Span s = spanOf(p);
    const long long n = 1LL << p.zoom;
    if (s.x1 - s.x0 + 1 > maxSpan || s.y1 - s.y0 + 1 > maxSpan) return {};
    std::vector<std::pair<double, TileKey>> found;
    // Columns stop after one lap of the globe, since at low zooms a wide picture shows the same
    // tile more than once.
    for (long long ty = std::max(s.y0, 0LL); ty <= std::min(s.y1, n - 1); ++ty)
        for (long long tx = s.x0; tx <= s.x1 && tx - s.x0 < n; ++tx) {
            // Measured with the unwrapped column, so a tile across the date line counts as the
            // near neighbour it is on the picture.
            const double dx = (tx + 0.5) * side - p.centreX, dy = (ty + 0.5) * side - p.centreY;
            // The remainder of a negative number is negative, hence the second addition: with four
            // columns, -1 becomes 3.
            TileKey key{p.zoom, int(((tx % n) + n) % n), int(ty)};
            found.push_back({dx * dx + dy * dy, key});
        }
    // Stable, so equally distant tiles stay in row order and the result is repeatable.
    std::stable_sort(found.begin(), found.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<TileKey> keys;
    for (auto& f : found)
        if (std::find(keys.begin(), keys.end(), f.second) == keys.end()) keys.push_back(f.second);
    return keys;
}

Image Composer::compose(const Placement& p, const Lookup& tile) {
    Image out;
    out.width = p.width;
    out.height = p.height;
    if (p.width <= 0 || p.height <= 0) return out;
    out.rgba.resize(size_t(p.width) * size_t(p.height) * 4);

    // The tiles laid side by side, so that every sample is a plain lookup.
    const Span s = spanOf(p);
    const long long n = 1LL << p.zoom;
    // Checked before the mosaic is sized; within the limit it takes at most 8 × 8 tiles, 16 MiB.
    if (s.x1 - s.x0 + 1 > maxSpan || s.y1 - s.y0 + 1 > maxSpan) {
        for (size_t i = 0; i < out.rgba.size(); i += 4) std::memcpy(&out.rgba[i], ground, 4);
        return out;
    }
    const int cols = int(s.x1 - s.x0 + 1), rows = int(s.y1 - s.y0 + 1);
    const size_t stride = size_t(cols) * side * 4;
    // The buffer still holds the previous picture. The loops below overwrite it completely, with a
    // tile or with ground.
    mosaic_.resize(stride * size_t(rows) * side);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const long long ty = s.y0 + r, tx = s.x0 + c;
            const Image* t = nullptr;
            // The pointer is used just until the tile is copied, before the next call, so the
            // lookup may evict a tile it returned earlier.
            if (ty >= 0 && ty < n) t = tile({p.zoom, int(((tx % n) + n) % n), int(ty)});
            // The copy below reads exactly 256 rows of 256 pixels, so a tile of another size
            // counts as missing.
            if (t && (t->width != side || t->height != side)) t = nullptr;
            for (int y = 0; y < side; ++y) {
                std::uint8_t* row =
                    mosaic_.data() + (size_t(r) * side + y) * stride + size_t(c) * side * 4;
                if (t) {
                    std::memcpy(row, t->rgba.data() + size_t(y) * side * 4, side * 4);
                } else {
                    for (int x = 0; x < side; ++x) std::memcpy(row + x * 4, ground, 4);
                }
            }
        }

    // Each picture pixel samples the mosaic at its centre, in 16.16 fixed point; at the mosaic's
    // edge the one pixel there takes all the weight.
    auto edge = [](int& at, unsigned& weight, int size) {
        // Keeps the index at most size - 2, because the blend reads the following pixel and row
        // too. For the last pixel the weight of 256 puts everything on that neighbour.
        if (at < 0) {
            at = 0;
            weight = 0;
        } else if (at > size - 2) {
            at = size - 2;
            weight = 256;
        }
    };
    const int mw = cols * side, mh = rows * side;
    // Subtracting the mosaic's origin keeps the fixed-point numbers small even at high zooms.
    const double originX = double(s.x0) * side, originY = double(s.y0) * side;
    const long long stepFixed = std::llround(p.step * 65536.0);
    const double startX = p.centreX + (0.5 - p.width / 2.0) * p.step - 0.5 - originX;
    const long long startFixed = std::llround(startX * 65536.0);
    // Two channels at once in each half of a 32-bit word: a weight of at most 256 keeps every
    // product within its 16 bits.
    auto lerp = [](std::uint32_t a, std::uint32_t b, unsigned w) {
        // Bytes 100 and 200 at weight 128 give (12800 + 25600) >> 8 = 150. The other two channels
        // skip the shift, as their products already sit in the bytes they belong to.
        const std::uint32_t lo = ((a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w) >> 8;
        const std::uint32_t hi =
            (((a >> 8) & 0x00ff00ffu) * (256 - w) + ((b >> 8) & 0x00ff00ffu) * w);
        return (lo & 0x00ff00ffu) | (hi & 0xff00ff00u);
    };
    // Copying avoids an unaligned read. The byte order does not matter, since the result is
    // written back the same way.
    auto word = [](const std::uint8_t* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    // Every row samples the same columns.
    columns_.resize(size_t(p.width));
    weights_.resize(size_t(p.width));
    long long sx = startFixed;
    for (int i = 0; i < p.width; ++i, sx += stepFixed) {
        // The upper bits are the pixel and the next eight its neighbour's weight: 1.5 is 98304,
        // giving pixel 1 and weight 128.
        int x0 = int(sx >> 16);
        unsigned wx = unsigned((sx >> 8) & 0xff);
        edge(x0, wx, mw);
        columns_[size_t(i)] = size_t(x0) * 4;
        weights_[size_t(i)] = wx;
    }
    std::uint8_t* o = out.rgba.data();
    for (int j = 0; j < p.height; ++j) {
        // Computed afresh for each row, so no rounding error builds up down the picture.
        const double sy = p.centreY + (j + 0.5 - p.height / 2.0) * p.step - 0.5 - originY;
        const long long syFixed = std::llround(sy * 65536.0);
        int y0 = int(syFixed >> 16);
        unsigned wy = unsigned((syFixed >> 8) & 0xff);
        edge(y0, wy, mh);
        const std::uint8_t* top = mosaic_.data() + size_t(y0) * stride;
        const std::uint8_t* bottom = top + stride;
        for (int i = 0; i < p.width; ++i, o += 4) {
            const std::uint8_t* a = top + columns_[size_t(i)];
            const std::uint8_t* b = bottom + columns_[size_t(i)];
            const unsigned wx = weights_[size_t(i)];
            // Blends left and right within the two rows first, then the rows with each other.
            const std::uint32_t v =
                lerp(lerp(word(a), word(a + 4), wx), lerp(word(b), word(b + 4), wx), wy);
            std::memcpy(o, &v, 4);
        }
    }
    return out;
}

}  // namespace cruscotto::tiles
