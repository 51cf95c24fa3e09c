#pragma once
// PNG decoding with libspng into RGBA8. Pictures wider or taller than the cap are refused from
// the header, before their pixels are decoded; a picture larger than the box asked for is
// scaled down row by row as it decodes, so its full-size pixels are never held.
#include "platform/image_decoder.hpp"

namespace cruscotto {

class SpngDecoder final : public ImageDecoder {
public:
    // maxSide: a cap on every decode, whatever a caller asks for.
    explicit SpngDecoder(int maxSide = 4096) : maxSide_(maxSide) {}
    using ImageDecoder::decode;
    std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error,
                                const PictureLimits& limits) override;

private:
    int maxSide_;
};

}  // namespace cruscotto
