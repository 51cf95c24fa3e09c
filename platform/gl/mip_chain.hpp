#pragma once
// The smaller levels of a picture for minified sampling, made on the CPU: the software
// rasteriser makes mipmaps by drawing each level, which cost the first frame more than
// everything else in it together.
#include <cstdint>
#include <vector>

namespace cruscotto {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, channels interleaved, no padding
};

// The next level of a picture of width x height with channels bytes a pixel: half its size,
// rounded down and at least 1, each pixel the rounded mean of the 2x2 pixels it covers (a
// picture one pixel wide or high counts its edge twice).
MipLevel halve(const std::uint8_t* pixels, int width, int height, int channels);

// Levels 1 to the last (1x1), each halve() of the one before. Empty for a 1x1 picture.
std::vector<MipLevel> mipChain(const std::uint8_t* pixels, int width, int height, int channels);

}  // namespace cruscotto
