// The map's PNG path on any reply body: the decoder either refuses it with a reason or gives an
// image within the dimension cap whose pixels fill it exactly, which a texture then takes. The
// icons' path too: shrunk row by row into a small box, the picture fits the box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/png/spng_decoder.hpp"
#include "platform/texture.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cruscotto;
    constexpr int cap = 1024;
    SpngDecoder decoder(cap);
    std::string why;
    auto image = decoder.decode(std::span(data, size), why);
    if (!image) {
        check(!why.empty());
        return 0;
    }
    check(image->width > 0 && image->height > 0 && image->width <= cap && image->height <= cap);
    check(image->rgba.size() == size_t(image->width) * size_t(image->height) * 4);
    // As the map tile does: the first reply makes the texture, later ones replace its pixels.
    Texture map("map", Image{1, 1, {0, 0, 0, 255}});
    const auto before = map.revision();
    map.replace(std::move(*image));
    check(map.revision() != before);
    check(map.image().rgba.size() == size_t(map.image().width) * size_t(map.image().height) * 4);

    constexpr int box = 16;
    auto icon = decoder.decode(std::span(data, size), why, {cap, cap, box, box});
    check(icon.has_value() || !why.empty());
    if (icon) {
        check(icon->width > 0 && icon->height > 0 && icon->width <= box && icon->height <= box);
        check(icon->rgba.size() == size_t(icon->width) * size_t(icon->height) * 4);
    }
    return 0;
}
