/*
 * Checks that a picture's pixel buffer matches its size, then has libspng encode it into memory
 * and copies the result into a string.
 */
#include "platform/png/png_encoder.hpp"

#include <spng.h>

#include <cstdlib>

namespace cruscotto {

std::optional<std::string> encodePng(const Image& image, std::string& error) {
    // The encoder reads four bytes per pixel, so a 2x3 picture must hold exactly 24.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = "not a whole picture";
        return std::nullopt;
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) {
        error = "out of memory";
        return std::nullopt;
    }
    // Must be set before encoding, as no output file or stream is given.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(image.width);
    ihdr.height = std::uint32_t(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    int err = spng_encode_image(ctx, image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &size, &err);
    // The buffer now belongs to this function, so it outlives the context and is released with
    // free.
    spng_ctx_free(ctx);
    if (!buf) {
        error = spng_strerror(err);
        return std::nullopt;
    }
    std::string out(static_cast<const char*>(buf), size);
    std::free(buf);
    return out;
}

}  // namespace cruscotto
