/*
 * Encodes an 8-bit RGBA image straight into a file, and returns false when the file can't be
 * opened or the encoder reports an error.
 */
#include "tests/support/png_file.hpp"

#include <spng.h>

#include <cstdio>
#include <memory>

namespace cruscotto::testing {

bool writePngFile(const Image& image, const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file) return false;
    // Declared after file, so the context is freed before the file it writes to is closed.
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(image.width);
    ihdr.height = std::uint32_t(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    return spng_encode_image(ctx.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG,
                             SPNG_ENCODE_FINALIZE) == 0;
}

}  // namespace cruscotto::testing
