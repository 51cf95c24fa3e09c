#pragma once
// A 2D texture: a name (the resource path, or what made it) and RGBA8 pixels, decoded on first
// use when the texture was made from a file, so a headless run never pays for pixels. Pixels may
// also be pending: a backend makes them later (on a thread of its own, from the first use on)
// and hands them over on the main thread; until then the texture shows a stand-in. Once its
// pixels are where they are drawn from (a GPU), a texture that can make them again lets its own
// copy go.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cruscotto {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
};

class Texture {
public:
    explicit Texture(std::string name);
    Texture(std::string name, Image image);
    Texture(std::string name, std::function<Image()> loader);
    // Pending pixels: standIn until replace(); whenFirstUsed runs on the first use.
    Texture(std::string name, Image standIn, std::function<void()> whenFirstUsed);

    const std::string& name() const { return name_; }
    // Decodes on first use; a loader that fails leaves a 1x1 white image.
    const Image& image() const;
    void replace(Image image);
    // New pixels that remake can make again, so that release() may let them go.
    void replace(Image image, std::function<Image()> remake);
    // Frees the pixels when they can be made again (decoded from a file, or given remake):
    // image() makes them anew, the revision unchanged. Whether they were freed.
    bool release();
    // The pixels are still to come (replace() not called yet).
    bool pending() const { return pending_; }
    // Changes whenever the pixels change, so a renderer knows when to upload again.
    std::uint64_t revision() const { return revision_; }

private:
    std::string name_;
    mutable std::function<Image()> loader_;
    mutable Image image_;
    mutable bool loaded_ = false;
    mutable std::function<void()> whenFirstUsed_;
    bool pending_ = false;
    std::uint64_t revision_ = 0;
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace cruscotto
