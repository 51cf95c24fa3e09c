#pragma once
// Decoding encoded image bytes (PNG) into pixels, with a cap on the dimensions. A decoder may
// be called from a worker thread and from the main thread at once: it keeps no state per call.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/texture.hpp"

namespace cruscotto {

struct PictureLimits {
    // A wider or taller picture is refused from its header, before any pixel is decoded.
    int maxWidth = 4096;
    int maxHeight = 4096;
    // A picture larger than this box is scaled down to fit it, keeping its shape, as its rows
    // are decoded: the full-size pixels are never held. 0: decoded at its own size.
    int fitWidth = 0;
    int fitHeight = 0;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // The image, or none with the reason in error.
    virtual std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error,
                                        const PictureLimits& limits) = 0;
    std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error) {
        return decode(bytes, error, PictureLimits{});
    }
};

}  // namespace cruscotto
