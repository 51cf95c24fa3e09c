/*
 * Turns raw pixel rows into PNG bytes in memory, and moves bytes and text to and from files.
 * solidPng and bigSheetPng fill the rows and leave the encoding to encodePng; writeBytes can then
 * put the result on disk. Encoding and writing report failure by throwing std::runtime_error.
 */
#pragma once
// Encodes PNG files with libspng, for icons, tiles and resources made inside tests.
#include <spng.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cruscotto::testing {

// Rows of pixels as a PNG file's bytes; bitDepth and colorType as libspng takes them.
inline std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rows, int width,
                                           int height, int bitDepth, spng_color_type colorType,
                                           bool interlaced = false) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(width);
    ihdr.height = std::uint32_t(height);
    ihdr.bit_depth = std::uint8_t(bitDepth);
    ihdr.color_type = std::uint8_t(colorType);
    ihdr.interlace_method = interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    spng_set_ihdr(ctx, &ihdr);
    int err = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    // After a failed encode the buffer is not asked for, which keeps err as it was for the message
    // below.
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &size, &err);
    // Once fetched, the buffer belongs to the caller, so it outlives the context and is released
    // with free() after the copy.
    spng_ctx_free(ctx);
    if (!buf) throw std::runtime_error(std::string("PNG encoding failed: ") + spng_strerror(err));
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(buf),
                                  static_cast<std::uint8_t*>(buf) + size);
    free(buf);
    return out;
}

inline std::vector<std::uint8_t> solidPng(int width, int height, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // The colour is packed as 0xRRGGBBAA: 0x20406080 gives red 0x20, green 0x40, blue 0x60 and
    // alpha 0x80.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = std::uint8_t(rgba >> 24);
        pixels[i + 1] = std::uint8_t(rgba >> 16);
        pixels[i + 2] = std::uint8_t(rgba >> 8);
        pixels[i + 3] = std::uint8_t(rgba);
    }
    return encodePng(pixels, width, height, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
}

// A grey picture of one bit per pixel: large in pixels, a few kilobytes as a file.
inline std::vector<std::uint8_t> bigSheetPng(int width, int height) {
    // Each row is rounded up to whole bytes: width 10 takes (10 + 7) / 8 = 2 bytes. Zero bits are
    // black.
    const std::vector<std::uint8_t> rows(size_t(width + 7) / 8 * size_t(height), 0);
    return encodePng(rows, width, height, 1, SPNG_COLOR_TYPE_GRAYSCALE);
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in error, so this one test covers it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that can't be opened reads as an empty string, with no error.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace cruscotto::testing
