#include "platform/gl/texture_cache.hpp"

#include <algorithm>

namespace cruscotto {

namespace {

bool good(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == std::size_t(image.width) * std::size_t(image.height) * 4;
}

const Image& whiteImage() {
    static const Image white{1, 1, {255, 255, 255, 255}};
    return white;
}

}  // namespace

Image fitTexture(const Image& in, int cap) {
    Image img = in;
    cap = std::max(cap, 1);
    while (img.width > cap || img.height > cap) {
        int w = std::max(img.width / 2, 1), h = std::max(img.height / 2, 1);
        Image half;
        half.width = w;
        half.height = h;
        half.rgba.resize(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            int sx = std::min(x * 2 + dx, img.width - 1);
                            int sy = std::min(y * 2 + dy, img.height - 1);
                            sum += img.rgba[(std::size_t(sy) * img.width + sx) * 4 + c];
                        }
                    half.rgba[(std::size_t(y) * w + x) * 4 + c] = std::uint8_t(sum / 4);
                }
        img = std::move(half);
    }
    return img;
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
        ++uploads_;
        slot.version = std::uint64_t(uploads_);
    }
    if (version) *version = slot.version;
    return slot.id;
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
