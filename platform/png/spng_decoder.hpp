#pragma once
// PNG decoding with libspng into RGBA8. Images wider or taller than the cap are refused before
// their pixels are decoded, and so are files whose decoded size would pass the byte cap.
#include "platform/image_decoder.hpp"

namespace cruscotto {

class SpngDecoder final : public ImageDecoder {
public:
    explicit SpngDecoder(int maxSide = 4096) : maxSide_(maxSide) {}
    std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error) override;

private:
    int maxSide_;
};

}  // namespace cruscotto
