#pragma once
// Decoding encoded image bytes (PNG) into pixels, with a cap on the dimensions. A decoder may
// be called from a worker thread and from the main thread at once: it keeps no state per call.
// It also makes textures of pictures that may never be shown, which a backend may decode later.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

    // A texture named name of the picture, fitted to limits' box; none, with the reason in
    // error, when the bytes are refused. Decoded here and now; a backend may instead check the
    // bytes now and decode them from the texture's first use on, its pixels pending until a poll
    // hands them over.
    virtual TextureRef texture(std::string name, std::vector<std::uint8_t> bytes,
                               const PictureLimits& limits, std::string& error) {
        auto image = decode(bytes, error, limits);
        if (!image) return nullptr;
        return std::make_shared<Texture>(std::move(name), std::move(*image));
    }
    // Main thread, once a frame: pictures decoded since the last poll replace their textures'
    // stand-ins.
    virtual void poll() {}
};

}  // namespace cruscotto
