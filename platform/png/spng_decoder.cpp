/*
 * Decodes PNG bytes into RGBA, either whole or shrunk to fit a box. decode reads the header first
 * and settles the size checks there, then hands the same libspng context to decodeWhole or
 * decodeShrunk. The shrinking path pulls one row at a time and feeds it to a Shrinker, which keeps
 * running sums per target pixel and divides them once the last row is in.
 */
#include "platform/png/spng_decoder.hpp"

#include <fmt/format.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace cruscotto {

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Averages the source pixels that fall on each target pixel, weighted by their alpha so that
// transparent pixels lend no colour. Rows may come in any order (interlaced pictures).
class Shrinker {
public:
    Shrinker(std::uint32_t width, std::uint32_t height, int targetWidth, int targetHeight)
        : width_(width),
          height_(height),
          targetWidth_(std::uint32_t(targetWidth)),
          targetHeight_(std::uint32_t(targetHeight)),
          sums_(std::size_t(targetWidth) * std::size_t(targetHeight) * 5) {}

    // The pixels at xStart, xStart + xStep, ... of source row y.
    void add(const std::uint8_t* row, std::uint32_t y, std::uint32_t xStart, std::uint32_t xStep) {
        if (y >= height_) return;
        // Scales down with the fraction dropped, so y below height_ stays below targetHeight_:
        // from 10 rows to 4, row 2 goes to 0, row 3 to 1 and row 9 to 3. The 64-bit product cannot
        // overflow.
        const std::size_t targetY = std::size_t(std::uint64_t(y) * targetHeight_ / height_);
        std::uint64_t* line = &sums_[targetY * targetWidth_ * 5];
        for (std::uint32_t x = xStart; x < width_; x += xStep) {
            const std::uint8_t* p = row + std::size_t(x) * 4;
            // The division must come before the times 5, to land on the start of a pixel's five
            // sums: from width 8 to 4, x 5 gives pixel 2, offset 10.
            std::uint64_t* s = line + std::uint64_t(x) * targetWidth_ / width_ * 5;
            const std::uint64_t a = p[3];
            s[0] += p[0] * a;
            s[1] += p[1] * a;
            s[2] += p[2] * a;
            s[3] += a;
            s[4] += 1;
        }
    }

    Image finish() const {
        Image out;
        out.width = int(targetWidth_);
        out.height = int(targetHeight_);
        out.rgba.resize(std::size_t(targetWidth_) * targetHeight_ * 4);
        for (std::size_t i = 0, n = std::size_t(targetWidth_) * targetHeight_; i < n; ++i) {
            const std::uint64_t* s = &sums_[i * 5];
            std::uint8_t* p = &out.rgba[i * 4];
            // Adding half the divisor rounds to nearest. An opaque red pixel and a transparent one
            // give red (65025 + 127) / 255 = 255, undimmed. Where the alphas sum to 0 there is no
            // colour to recover, and black avoids dividing by zero.
            for (int c = 0; c < 3; ++c) p[c] = s[3] ? std::uint8_t((s[c] + s[3] / 2) / s[3]) : 0;
            // Alpha is averaged over the pixel count instead, so transparent pixels do count here:
            // the same pair gives (255 + 1) / 2 = 128.
            p[3] = s[4] ? std::uint8_t((s[3] + s[4] / 2) / s[4]) : 0;
        }
        return out;
    }

private:
    std::uint32_t width_, height_, targetWidth_, targetHeight_;
    std::vector<std::uint64_t> sums_;  // per target pixel: r*a, g*a, b*a, a, count
};

// Where the pixels of each Adam7 pass stand in a row.
constexpr std::uint32_t passStart[7] = {0, 4, 0, 2, 0, 1, 0};
// Counting passes from 0, pass 1 holds x = 4, 12, 20 and so on, while pass 6 fills whole rows.
constexpr std::uint32_t passStep[7] = {8, 8, 4, 4, 2, 2, 1};

std::optional<Image> decodeWhole(spng_ctx* ctx, const spng_ihdr& ihdr, std::string& error) {
    std::size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size)) {
        error = spng_strerror(rc);
        return std::nullopt;
    }
    Image img;
    img.width = int(ihdr.width);
    img.height = int(ihdr.height);
    img.rgba.resize(size);
    // SPNG_DECODE_TRNS turns a PNG's separate transparency data into alpha values; without it
    // those pixels would come out opaque.
    if (int rc = spng_decode_image(ctx, img.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        error = std::string("PNG decoding failed: ") + spng_strerror(rc);
        return std::nullopt;
    }
    return img;
}

std::optional<Image> decodeShrunk(spng_ctx* ctx, const spng_ihdr& ihdr, int fitWidth, int fitHeight,
                                  std::string& error) {
    // The smaller ratio makes both sides fit and keeps the proportions: 1000x500 into 200x200
    // scales by 0.2 to 200x100.
    const double scale = std::min(double(fitWidth) / ihdr.width, double(fitHeight) / ihdr.height);
    // A very thin picture can round to 0, so each side is at least 1: 4000x1 into 100x100 becomes
    // 100x1.
    const int targetWidth = std::clamp(int(std::lround(ihdr.width * scale)), 1, fitWidth);
    const int targetHeight = std::clamp(int(std::lround(ihdr.height * scale)), 1, fitHeight);
    // With no buffer and the progressive flag this only prepares decoding; the loop below fetches
    // the rows.
    if (int rc = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                                   SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
        error = std::string("PNG decoding failed: ") + spng_strerror(rc);
        return std::nullopt;
    }
    Shrinker shrinker(ihdr.width, ihdr.height, targetWidth, targetHeight);
    std::vector<std::uint8_t> row(std::size_t(ihdr.width) * 4);
    const bool interlaced = ihdr.interlace_method == SPNG_INTERLACE_ADAM7;
    for (;;) {
        spng_row_info info{};
        // Asked before decoding, because it describes the row about to be decoded.
        int rc = spng_get_row_info(ctx, &info);
        if (rc == 0) rc = spng_decode_row(ctx, row.data(), row.size());
        // SPNG_EOI arrives together with the last row's valid pixels, so it is no failure, and the
        // loop ends only after adding them.
        if (rc != 0 && rc != SPNG_EOI) {
            error = std::string("PNG decoding failed: ") + spng_strerror(rc);
            return std::nullopt;
        }
        const int pass = std::clamp(info.pass, 0, 6);
        // The row buffer is reused, so in an interlaced picture the positions outside this pass
        // hold leftovers and must be stepped over.
        shrinker.add(row.data(), info.row_num, interlaced ? passStart[pass] : 0,
                     interlaced ? passStep[pass] : 1);
        if (rc == SPNG_EOI) break;  // that was the last row
    }
    return shrinker.finish();
}

}  // namespace

std::optional<Image> SpngDecoder::decode(std::span<const std::uint8_t> bytes, std::string& error,
                                         const PictureLimits& limits) {
    Context ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) {
        error = "out of memory";
        return std::nullopt;
    }
    // Bound what a hostile file can make us allocate for chunks.
    spng_set_chunk_limits(ctx.get(), 1 << 20, 4 << 20);
    // A checksum error fails the decode in critical and ancillary chunks alike.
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
    // The floor of 0 matters for the unsigned casts below, which would turn a negative limit into
    // a huge one.
    const int maxWidth = std::max(0, std::min(maxSide_, limits.maxWidth));
    const int maxHeight = std::max(0, std::min(maxSide_, limits.maxHeight));
    if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > unsigned(maxWidth) ||
        ihdr.height > unsigned(maxHeight)) {
        error = fmt::format("a picture of {}x{} pixels is larger than {}x{}", ihdr.width,
                            ihdr.height, maxWidth, maxHeight);
        return std::nullopt;
    }
    // One side over the box is enough to shrink. A box side of 0 or less turns shrinking off, and
    // smaller pictures are not enlarged.
    const bool shrink =
        limits.fitWidth > 0 && limits.fitHeight > 0 &&
        (ihdr.width > unsigned(limits.fitWidth) || ihdr.height > unsigned(limits.fitHeight));
    if (shrink) return decodeShrunk(ctx.get(), ihdr, limits.fitWidth, limits.fitHeight, error);
    return decodeWhole(ctx.get(), ihdr, error);
}

}  // namespace cruscotto
