#include "platform/maps/tile_grid.hpp"

#include <gtest/gtest.h>

#include <map>

namespace cruscotto {
namespace {

Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image i;
    i.width = i.height = tiles::side;
    i.rgba.resize(size_t(tiles::side) * tiles::side * 4);
    for (size_t p = 0; p < i.rgba.size(); p += 4) {
        i.rgba[p] = r;
        i.rgba[p + 1] = g;
        i.rgba[p + 2] = b;
        i.rgba[p + 3] = 255;
    }
    return i;
}

const std::uint8_t* pixel(const Image& i, int x, int y) {
    return &i.rgba[(size_t(y) * i.width + x) * 4];
}

struct ZoomCase {
    float scale;
    int width;
    int zoom;
};

TEST(TileGrid, TheZoomIsTheOneWhosePixelsComeNearest) {
    // 2^z = 360 × width / (512 × scale): 0.001 at 512 pixels is 2^18.46.
    const ZoomCase cases[] = {{0.001f, 512, 18},  {0.0015f, 512, 18}, {0.00225f, 512, 17},
                              {0.0001f, 512, 19}, {80, 512, 2},       {0.001f, 256, 17},
                              {360, 512, 0},      {0, 512, 19},       {-1, 512, 19}};
    for (auto c : cases) {
        MapView v{42.5f, 12.5f, c.scale, c.width, c.width};
        EXPECT_EQ(tiles::zoomFor(v, 0, 19), c.zoom) << c.scale << " " << c.width;
    }
    EXPECT_EQ(tiles::zoomFor({0, 0, 0.001f, 512, 512}, 5, 14), 14) << "within the source's zooms";
    EXPECT_EQ(tiles::zoomFor({0, 0, 80, 512, 512}, 5, 14), 5);
}

TEST(TileGrid, PlacesTheViewInTheWorldOfItsZoom) {
    // Greenwich on the equator is the world's centre; the view's width spans its longitudes.
    tiles::Placement p = tiles::place({0, 0, 0.3515625f, 512, 512}, 10);
    EXPECT_DOUBLE_EQ(p.centreX, 512 * 256);
    EXPECT_NEAR(p.centreY, 512 * 256, 1e-6);
    EXPECT_NEAR(p.step, 1, 1e-6) << "0.703125 degrees are 512 pixels at zoom 10";
    // North is up: a place north of the equator has a smaller row.
    tiles::Placement north = tiles::place({51.5f, -0.12f, 0.001f, 512, 512}, 18);
    EXPECT_LT(north.centreY, (1 << 17) * 256.0);
    // Tile 18/130978/87168 holds London's Trafalgar Square (51.508, -0.128), as the slippy-map
    // formulas give it.
    tiles::Placement t = tiles::place({51.508f, -0.128f, 0.001f, 512, 512}, 18);
    EXPECT_EQ(int(t.centreX / 256), 130978);
    EXPECT_EQ(int(t.centreY / 256), 87168);
    // Beyond the poles, Mercator's edge.
    EXPECT_NEAR(tiles::place({90, 0, 1, 512, 512}, 0).centreY, 0, 1e-6);
}

TEST(TileGrid, NeedsTheTilesAroundTheCentreNearestFirst) {
    // A picture of one tile's width centred on a corner of four tiles.
    tiles::Placement p{3, 4 * 256.0, 4 * 256.0, 1, 256, 256};
    auto keys = tiles::tilesFor(p);
    ASSERT_GE(keys.size(), 4u);
    std::set<TileKey> first(keys.begin(), keys.begin() + 4);
    EXPECT_EQ(first, (std::set<TileKey>{{3, 3, 3}, {3, 4, 3}, {3, 3, 4}, {3, 4, 4}}));
    EXPECT_LE(keys.size(), 16u);
    // Columns wrap round the date line; no rows beyond the poles.
    tiles::Placement edge{2, 2.0, 2.0, 1, 64, 64};
    auto wrapped = tiles::tilesFor(edge);
    EXPECT_NE(std::find(wrapped.begin(), wrapped.end(), TileKey{2, 3, 0}), wrapped.end());
    for (auto& k : wrapped) {
        EXPECT_GE(k.y, 0);
        EXPECT_GE(k.x, 0);
        EXPECT_LT(k.x, 4);
    }
    // A view far wider than the zoom's tiles asks for none.
    EXPECT_TRUE(tiles::tilesFor({10, 1000.0 * 256, 1000.0 * 256, 50, 512, 512}).empty());
}

TEST(TileGrid, ComposesTheTilesWhereTheyLieWithTheGroundWhereNoneIs) {
    std::map<TileKey, Image> have = {{{3, 3, 3}, solid(255, 0, 0)},
                                     {{3, 4, 3}, solid(0, 255, 0)},
                                     {{3, 3, 4}, solid(0, 0, 255)}};
    tiles::Composer composer;
    tiles::Placement p{3, 4 * 256.0, 4 * 256.0, 1, 512, 512};
    Image out = composer.compose(p, [&](const TileKey& k) -> const Image* {
        auto it = have.find(k);
        return it == have.end() ? nullptr : &it->second;
    });
    ASSERT_EQ(out.width, 512);
    ASSERT_EQ(out.height, 512);
    auto is = [&](int x, int y, std::array<int, 3> rgb) {
        const std::uint8_t* px = pixel(out, x, y);
        EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), rgb) << x << "," << y;
    };
    is(10, 10, {255, 0, 0});   // north-west
    is(500, 10, {0, 255, 0});  // north-east
    is(10, 500, {0, 0, 255});  // south-west
    is(500, 500, {tiles::ground[0], tiles::ground[1], tiles::ground[2]});
    // At the seam the two tiles blend.
    const std::uint8_t* seam = pixel(out, 255, 10);
    EXPECT_GT(seam[0], 0);
    EXPECT_GT(pixel(out, 256, 10)[1], 0);

    // Half a step: each tile covers twice the pixels, the centre stays where it was.
    tiles::Placement zoomed{3, 4 * 256.0, 4 * 256.0, 0.5, 512, 512};
    Image near = composer.compose(zoomed, [&](const TileKey& k) -> const Image* {
        auto it = have.find(k);
        return it == have.end() ? nullptr : &it->second;
    });
    EXPECT_EQ(pixel(near, 10, 10)[0], 255);
    EXPECT_EQ(pixel(near, 250, 250)[0], 255);
    EXPECT_EQ(pixel(near, 262, 250)[1], 255);
}

}  // namespace
}  // namespace cruscotto
