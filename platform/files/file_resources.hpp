#pragma once
// Resources from the assets folder: an image path P is the file resources/P.png, a clip name N
// is sounds/N.wav. Pixels are decoded on first use, by the renderer; missing files are none.
#include <map>
#include <string>

#include "platform/image_decoder.hpp"
#include "platform/resources.hpp"

namespace cruscotto {

class FileResources final : public Resources {
public:
    FileResources(std::string assetsDir, ImageDecoder& decoder);
    TextureRef loadTexture(std::string_view path) override;
    AudioClipRef loadClip(std::string_view name) override;
    const std::string& assetsDir() const { return dir_; }

private:
    std::string dir_;
    ImageDecoder& decoder_;
    std::map<std::string, TextureRef, std::less<>> textures_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
};

// Reads a whole file; false when it cannot be read.
bool readFileBytes(const std::string& path, std::string& out);

}  // namespace cruscotto
