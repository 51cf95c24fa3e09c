/*
 * Holds a texture's pixels and makes them as late as it can: image() runs the loader or first-use
 * callback, replace() brings new pixels and moves the revision, and release() empties what loader_
 * can refill.
 */
#include "platform/texture.hpp"

#include <utility>

#include "platform/visible_revision.hpp"

namespace cruscotto {

Texture::Texture(std::string name) : name_(std::move(name)) {
    image_ = Image{1, 1, {255, 255, 255, 255}};
    loaded_ = true;
}

Texture::Texture(std::string name, Image image)
    : name_(std::move(name)), image_(std::move(image)), loaded_(true) {}

Texture::Texture(std::string name, std::function<Image()> loader)
    : name_(std::move(name)), loader_(std::move(loader)) {}

Texture::Texture(std::string name, Image standIn, std::function<void()> whenFirstUsed)
    : name_(std::move(name)),
      image_(std::move(standIn)),
      loaded_(true),
      whenFirstUsed_(std::move(whenFirstUsed)),
      pending_(true) {}

const Image& Texture::image() const {
    // Emptied before the call, so it runs once even if the callback comes back to image().
    if (whenFirstUsed_) std::exchange(whenFirstUsed_, nullptr)();
    if (!loaded_) {
        // Set before the loader runs: one that throws is not tried again on each call, and its 0x0
        // image becomes 1x1 white below.
        loaded_ = true;
        try {
            image_ = loader_();
        } catch (...) {
            image_ = Image{};
        }
        if (image_.width <= 0 || image_.height <= 0) image_ = Image{1, 1, {255, 255, 255, 255}};
    }
    return image_;
}

void Texture::replace(Image image) { replace(std::move(image), nullptr); }

void Texture::replace(Image image, std::function<Image()> remake) {
    image_ = std::move(image);
    loaded_ = true;
    // Null from the one-argument replace(), so release() then refuses: an old loader would bring
    // back old pixels.
    loader_ = std::move(remake);
    pending_ = false;
    ++revision_;
    noteVisibleChange();
}

bool Texture::release() {
    if (!loader_ || !loaded_ || whenFirstUsed_) return false;
    image_ = Image{};
    loaded_ = false;
    return true;
}

}  // namespace cruscotto
