/*
 * Shrinks pictures by averaging 2x2 blocks; mipChain() feeds each result of halve() back in until
 * both edges are 1, so 5x2 gives 2x1 and then 1x1.
 */
#include "platform/gl/mip_chain.hpp"

#include <algorithm>

namespace cruscotto {

MipLevel halve(const std::uint8_t* pixels, int width, int height, int channels) {
    MipLevel next;
    next.width = std::max(1, width / 2);
    next.height = std::max(1, height / 2);
    next.pixels.resize(std::size_t(next.width) * next.height * channels);
    const std::size_t row = std::size_t(width) * channels;
    std::uint8_t* out = next.pixels.data();
    for (int y = 0; y < next.height; ++y) {
        const std::uint8_t* top = pixels + std::size_t(2 * y) * row;
        // The clamp matters only for an edge of 1. A longer odd edge loses its last line: width 5
        // gives 2, and column 4 is not read.
        const std::uint8_t* bottom = pixels + std::size_t(std::min(2 * y + 1, height - 1)) * row;
        for (int x = 0; x < next.width; ++x) {
            const std::size_t left = std::size_t(2 * x) * channels;
            const std::size_t right = std::size_t(std::min(2 * x + 1, width - 1)) * channels;
            for (int c = 0; c < channels; ++c)
                *out++ = std::uint8_t(
                    (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) /
                    4);
        }
    }
    return next;
}

std::vector<MipLevel> mipChain(const std::uint8_t* pixels, int width, int height, int channels) {
    std::vector<MipLevel> levels;
    while (width > 1 || height > 1) {
        levels.push_back(halve(pixels, width, height, channels));
        // Points into the level just stored; the next halve() has finished reading it before
        // push_back() can move the levels.
        pixels = levels.back().pixels.data();
        width = levels.back().width;
        height = levels.back().height;
    }
    return levels;
}

}  // namespace cruscotto
