/*
 * Keeps one GPU texture for each Texture asked for, found by its address and uploaded again when
 * its revision differs. get settles whose slot it is, then compares revisions, and on a change
 * shrinks, uploads and maps the coverage before the texture may let its pixels go. Slots hold weak
 * references, so collect can tell which textures are gone. The uploader must outlive the cache,
 * whose destructor still calls it.
 */
#include "platform/gl/texture_cache.hpp"

#include <algorithm>

#include "platform/gl/mip_chain.hpp"

namespace cruscotto {

namespace {

bool good(const Image& image) {
    // The sizes are multiplied as size_t, after the sign checks, so large edges do not overflow
    // int; 2 x 3 pixels need 24 bytes.
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == std::size_t(image.width) * std::size_t(image.height) * 4;
}

const Image& whiteImage() {
    static const Image white{1, 1, {255, 255, 255, 255}};
    return white;
}

}  // namespace

Image fitTexture(const Image& in, int cap) {
    // No edge can shrink below one pixel, so a smaller cap would never be met.
    cap = std::max(cap, 1);
    if (in.width <= cap && in.height <= cap) return in;
    Image img;
    const Image* from = &in;
    // Both edges halve together until the longer fits: 4096 x 1024 with a cap of 1000 ends at 512
    // x 128.
    while (from->width > cap || from->height > cap) {
        MipLevel half = halve(from->rgba.data(), from->width, from->height, 4);
        // The halved pixels have their own buffer, so img may be replaced while from points at it.
        img = Image{half.width, half.height, std::move(half.pixels)};
        from = &img;
    }
    return img;
}

std::optional<Coverage> coverageOf(const Image& image) {
    if (!good(image) || image.width < 256 || image.height < 256) return std::nullopt;
    Coverage c;
    c.cells.assign(Coverage::columns * Coverage::rows, false);
    bool someEmpty = false;
    // Each cell with a margin of what a filtered sample at a pixel in it can read: two pixels of
    // the picture (the first smaller level's two by two).
    constexpr int margin = 2;
    for (int j = 0; j < Coverage::rows; ++j) {
        // For a height of 256, row 1 covers 8 to 16 and reads 6 to 18; row 0 is clamped to 0 to
        // 10.
        const int y0 = std::max(j * image.height / Coverage::rows - margin, 0),
                  y1 = std::min((j + 1) * image.height / Coverage::rows + margin, image.height);
        for (int i = 0; i < Coverage::columns; ++i) {
            const int x0 = std::max(i * image.width / Coverage::columns - margin, 0),
                      x1 =
                          std::min((i + 1) * image.width / Coverage::columns + margin, image.width);
            bool any = false;
            for (int y = y0; y < y1 && !any; ++y)
                for (int x = x0; x < x1 && !any; ++x)
                    any = image.rgba[(std::size_t(y) * image.width + x) * 4 + 3] != 0;
            c.cells[std::size_t(j * Coverage::columns + i)] = any;
            someEmpty = someEmpty || !any;
        }
    }
    if (!someEmpty) return std::nullopt;
    return c;
}

TextureCache::TextureCache(TextureUploader& uploader, int maxSize)
    : uploader_(uploader), maxSize_(std::max(maxSize, 1)) {
    white_ = uploader_.create();
    uploader_.upload(white_, whiteImage());
}

TextureCache::~TextureCache() {
    for (auto& [texture, slot] : slots_) uploader_.destroy(slot.id);
    uploader_.destroy(white_);
}

unsigned TextureCache::get(const TextureRef& t, std::uint64_t* version) {
    if (version) *version = 0;
    if (!t) return white_;
    Slot& slot = slots_[t.get()];
    // The same address may belong to a new texture once the old one is gone (compared without
    // locking, so a lookup costs no atomic count).
    if (slot.id && (slot.source.owner_before(t) || t.owner_before(slot.source))) {
        uploader_.destroy(slot.id);
        slot = Slot{};
    }
    if (!slot.id) {
        slot.source = t;
        slot.id = uploader_.create();
        // The complement differs from any revision, so a new slot is sure to upload below.
        slot.revision = ~t->revision();
    }
    if (slot.revision != t->revision()) {
        slot.revision = t->revision();
        const Image& image = t->image();
        if (!good(image))
            uploader_.upload(slot.id, whiteImage());
        else if (image.width > maxSize_ || image.height > maxSize_)
            uploader_.upload(slot.id, fitTexture(image, maxSize_));
        else
            uploader_.upload(slot.id, image);
        // Read from the full-size image, and before release(), which may drop the pixels.
        slot.coverage = coverageOf(image);
        ++uploads_;
        // The count runs over all textures and starts at 1, so a version is neither reused nor
        // white's 0.
        slot.version = std::uint64_t(uploads_);
        // The GPU has them now.
        t->release();
    }
    if (version) *version = slot.version;
    return slot.id;
}

// The pointer reaches into the slot, so use it before the next get or collect.
const Coverage* TextureCache::coverage(const TextureRef& t) const {
    auto it = t ? slots_.find(t.get()) : slots_.end();
    return it != slots_.end() && it->second.coverage ? &*it->second.coverage : nullptr;
}

void TextureCache::collect() {
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.source.expired()) {
            uploader_.destroy(it->second.id);
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace cruscotto
