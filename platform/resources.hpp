#pragma once
// The app's own resources: images by path ("skin_1", "AutoPubblicita/ico0", "01d") and
// sound clips by name.
#include <string_view>

#include "platform/audio.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class Resources {
public:
    virtual ~Resources() = default;
    // None when the app has no such image. The same path gives the same texture.
    virtual TextureRef loadTexture(std::string_view path) = 0;
    // None when the app has no such clip.
    virtual AudioClipRef loadClip(std::string_view name) = 0;
};

}  // namespace cruscotto
