#pragma once
// Resources from the assets folder: an image path P is the file resources/P.png, a clip name N
// is sounds/N.wav. Pixels are decoded on first use, by the renderer, or ahead of it on threads
// of their own once asked to (prefetch), so that a window's first frame need not wait for them;
// missing files are none.
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_decoder.hpp"
#include "platform/resources.hpp"

namespace cruscotto {

class FileResources final : public Resources {
public:
    FileResources(std::string assetsDir, ImageDecoder& decoder);
    // Waits for the decodes under way.
    ~FileResources() override;
    FileResources(const FileResources&) = delete;
    FileResources& operator=(const FileResources&) = delete;

    TextureRef loadTexture(std::string_view path) override;
    // Decodes every picture loaded so far on this many threads (the decoder must take calls
    // from several at once); a texture used before its turn decodes it itself.
    void prefetch(int threads);
    // Lets go of the pictures decoded ahead that no one has used (a hidden panel's, another
    // language's), once decoded, and of those not yet begun: a later use decodes them itself.
    void dropAhead();
    AudioClipRef loadClip(std::string_view name) override;
    const std::string& assetsDir() const { return dir_; }

private:
    struct Early;

    std::string dir_;
    ImageDecoder& decoder_;
    std::vector<std::shared_ptr<Early>> early_;
    std::vector<std::thread> prefetching_;
    std::map<std::string, TextureRef, std::less<>> textures_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
};

// Reads a whole file; false when it cannot be read.
bool readFileBytes(const std::string& path, std::string& out);

}  // namespace cruscotto
