/*
 * Finds images and sounds under the assets folder and remembers each answer by name. A lookup only
 * checks that the file is there; a texture carries a function that reads and decodes its pixels
 * later, and a clip carries just its name.
 */
#include "platform/files/file_resources.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cruscotto {

namespace fs = std::filesystem;

namespace {
// Resource paths are ours, but keep any path from climbing out of the folder.
bool safeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    fs::path path{std::string(p)};
    // Whole path parts are compared, so a..b passes, while a/../b is refused even though it would
    // stay inside.
    for (auto& part : path)
        if (part == "..") return false;
    return true;
}
}  // namespace

bool readFileBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

FileResources::FileResources(std::string assetsDir, ImageDecoder& decoder)
    : dir_(std::move(assetsDir)), decoder_(decoder) {}

TextureRef FileResources::loadTexture(std::string_view path) {
    // A missing file is remembered too, as a null reference, so one added later under the same
    // path is not noticed.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    TextureRef tex;
    if (safeRelative(path)) {
        std::string file = dir_ + "/resources/" + std::string(path) + ".png";
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) {
            ImageDecoder* decoder = &decoder_;
            // The function captures the file name and the decoder but not this object, so the
            // decoder must outlive the textures. A failed read or decode gives an empty image.
            tex = std::make_shared<Texture>(std::string(path), [file, decoder] {
                std::string bytes, error;
                if (!readFileBytes(file, bytes)) return Image{};
                auto img = decoder->decode(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
                return img ? std::move(*img) : Image{};
            });
        }
    }
    textures_.emplace(std::string(path), tex);
    return tex;
}

AudioClipRef FileResources::loadClip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    AudioClipRef clip;
    std::error_code ec;
    if (safeRelative(name) &&
        fs::is_regular_file(dir_ + "/sounds/" + std::string(name) + ".wav", ec))
        clip = std::make_shared<AudioClip>(AudioClip{std::string(name)});
    clips_.emplace(std::string(name), clip);
    return clip;
}

}  // namespace cruscotto
