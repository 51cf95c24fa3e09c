#include "platform/png/spng_decoder.hpp"

#include <spng.h>

#include <memory>
#include <string>

namespace cruscotto {

std::optional<Image> SpngDecoder::decode(std::span<const std::uint8_t> bytes, std::string& error) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) {
        error = "out of memory";
        return std::nullopt;
    }
    // Bound what a hostile file can make us allocate for chunks.
    spng_set_chunk_limits(ctx.get(), 1 << 20, 4 << 20);
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) {
        error = spng_strerror(rc);
        return std::nullopt;
    }
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) {
        error = std::string("not a PNG image: ") + spng_strerror(rc);
        return std::nullopt;
    }
    if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > unsigned(maxSide_) ||
        ihdr.height > unsigned(maxSide_)) {
        error = "image of " + std::to_string(ihdr.width) + "x" + std::to_string(ihdr.height) +
                " exceeds the " + std::to_string(maxSide_) + " pixel cap";
        return std::nullopt;
    }
    size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
        error = spng_strerror(rc);
        return std::nullopt;
    }
    Image img;
    img.width = int(ihdr.width);
    img.height = int(ihdr.height);
    img.rgba.resize(size);
    if (int rc =
            spng_decode_image(ctx.get(), img.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        error = std::string("PNG decoding failed: ") + spng_strerror(rc);
        return std::nullopt;
    }
    return img;
}

}  // namespace cruscotto
