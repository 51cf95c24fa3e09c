#pragma once
// Decoding encoded image bytes (PNG) into pixels, with a cap on the dimensions.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/texture.hpp"

namespace cruscotto {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // The image, or none with the reason in error.
    virtual std::optional<Image> decode(std::span<const std::uint8_t> bytes,
                                        std::string& error) = 0;
};

}  // namespace cruscotto
