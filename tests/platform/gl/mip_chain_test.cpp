// Minified levels made on the CPU: their sizes down to 1x1 (a driver refuses to sample a chain
// that stops short) and each pixel the rounded mean of the ones it covers.
#include "platform/gl/mip_chain.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cruscotto {
namespace {

using Sizes = std::vector<std::pair<int, int>>;

Sizes sizesOf(const std::vector<MipLevel>& levels) {
    Sizes s;
    for (const MipLevel& l : levels) s.emplace_back(l.width, l.height);
    return s;
}

TEST(MipChain, EveryLevelDownToOnePixelHalvingAndRoundingDown) {
    const struct {
        int width, height;
        Sizes levels;
    } cases[] = {
        {1, 1, {}},
        {2, 2, {{1, 1}}},
        {1024,
         576,
         {{512, 288},
          {256, 144},
          {128, 72},
          {64, 36},
          {32, 18},
          {16, 9},
          {8, 4},
          {4, 2},
          {2, 1},
          {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 4, {{1, 2}, {1, 1}}},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> pixels(std::size_t(c.width) * c.height * 4, 7);
        const auto levels = mipChain(pixels.data(), c.width, c.height, 4);
        EXPECT_EQ(sizesOf(levels), c.levels) << c.width << "x" << c.height;
        for (const MipLevel& l : levels) {
            ASSERT_EQ(l.pixels.size(), std::size_t(l.width) * l.height * 4);
            for (std::uint8_t v : l.pixels) ASSERT_EQ(v, 7);  // a flat picture stays flat
        }
    }
}

TEST(MipChain, EachPixelIsTheRoundedMeanOfItsTwoByTwoPerChannel) {
    // 4x2, two channels: the left block's first channel is 0,0,0,1 (rounds to 0), 1,1,1,0 in the
    // second (rounds to 1); the right block 0,100,200,255 and 255 everywhere.
    const std::vector<std::uint8_t> pixels = {
        0, 1, 0, 1, 0,   255, 100, 255,  // top row: (0,1) (0,1) | (0,255) (100,255)
        0, 1, 1, 0, 200, 255, 255, 255,  // bottom row
    };
    const auto levels = mipChain(pixels.data(), 4, 2, 2);
    ASSERT_EQ(sizesOf(levels), (Sizes{{2, 1}, {1, 1}}));
    EXPECT_EQ(levels[0].pixels, (std::vector<std::uint8_t>{0, 1, 139, 255}));
    // The next level averages the level before, not the picture.
    EXPECT_EQ(levels[1].pixels, (std::vector<std::uint8_t>{70, 128}));
}

TEST(MipChain, AnEdgeOnePixelThickCountsTwice) {
    // 1x2 grey values 10 and 20: the pixel covers (10,10,20,20), mean 15; a 3x1 row drops the
    // third pixel as the rounded-down size says.
    const std::vector<std::uint8_t> column = {10, 20};
    EXPECT_EQ(mipChain(column.data(), 1, 2, 1)[0].pixels, std::vector<std::uint8_t>{15});
    const std::vector<std::uint8_t> row = {10, 30, 250};
    EXPECT_EQ(mipChain(row.data(), 3, 1, 1)[0].pixels, std::vector<std::uint8_t>{20});
}

}  // namespace
}  // namespace cruscotto
