#pragma once
// What several benchmarks share: this process's memory as Linux counts it, and pictures made
// to measure with.
#include <malloc.h>
#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cruscotto::bench {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline double statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024;
    return 0;
}
inline double residentBytes() { return statusBytes("VmRSS"); }
// The most resident memory since the last resetPeak().
inline double peakBytes() { return statusBytes("VmHWM"); }
// Gives freed memory back first, so that what a measure allocates shows as new pages.
inline void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline std::string encodePng(const std::vector<std::uint8_t>& pixels, int width, int height,
                             int colorType, int bitDepth) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(width);
    ihdr.height = std::uint32_t(height);
    ihdr.bit_depth = std::uint8_t(bitDepth);
    ihdr.color_type = std::uint8_t(colorType);
    spng_set_ihdr(ctx, &ihdr);
    int err =
        spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &size, &err);
    spng_ctx_free(ctx);
    if (!buf) throw std::runtime_error(spng_strerror(err));
    std::string out(static_cast<char*>(buf), size);
    free(buf);
    return out;
}

// Streets on a ground colour: runs of flat colour, as map pictures compress.
inline std::string mapPng(int side) {
    std::vector<std::uint8_t> px(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool street = x % 64 < 6 || y % 48 < 5 || (x + y) % 97 < 3;
            std::uint8_t* p = &px[(size_t(y) * side + size_t(x)) * 4];
            p[0] = street ? 255 : 236, p[1] = street ? 255 : 232, p[2] = street ? 255 : 222,
            p[3] = 255;
        }
    return encodePng(px, side, side, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8);
}

// One bit of grey per pixel: a huge picture in a small file.
inline std::string sheetPng(int side) {
    std::vector<std::uint8_t> rows(size_t(side + 7) / 8 * size_t(side), 0);
    return encodePng(rows, side, side, SPNG_COLOR_TYPE_GRAYSCALE, 1);
}

}  // namespace cruscotto::bench
