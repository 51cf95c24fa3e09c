#include "platform/gl/mip_chain.hpp"

#include <algorithm>

namespace cruscotto {

std::vector<MipLevel> mipChain(const std::uint8_t* pixels, int width, int height, int channels) {
    std::vector<MipLevel> levels;
    const std::uint8_t* from = pixels;
    int w = width, h = height;
    while (w > 1 || h > 1) {
        MipLevel next;
        next.width = std::max(1, w / 2);
        next.height = std::max(1, h / 2);
        next.pixels.resize(std::size_t(next.width) * next.height * channels);
        const std::size_t row = std::size_t(w) * channels;
        std::uint8_t* out = next.pixels.data();
        for (int y = 0; y < next.height; ++y) {
            const std::uint8_t* top = from + std::size_t(2 * y) * row;
            const std::uint8_t* bottom = from + std::size_t(std::min(2 * y + 1, h - 1)) * row;
            for (int x = 0; x < next.width; ++x) {
                const std::size_t left = std::size_t(2 * x) * channels;
                const std::size_t right = std::size_t(std::min(2 * x + 1, w - 1)) * channels;
                for (int c = 0; c < channels; ++c)
                    *out++ = std::uint8_t((top[left + c] + top[right + c] + bottom[left + c] +
                                           bottom[right + c] + 2) /
                                          4);
            }
        }
        levels.push_back(std::move(next));
        from = levels.back().pixels.data();
        w = levels.back().width;
        h = levels.back().height;
    }
    return levels;
}

}  // namespace cruscotto
