#include "platform/files/file_resources.hpp"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

namespace cruscotto {

namespace fs = std::filesystem;

namespace {
// Resource paths are ours, but keep any path from climbing out of the folder.
bool safeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    fs::path path{std::string(p)};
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

namespace {

Image decodeFile(const std::string& file, ImageDecoder& decoder) {
    std::string bytes, error;
    if (!readFileBytes(file, bytes)) return Image{};
    auto img =
        decoder.decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    return img ? std::move(*img) : Image{};
}

}  // namespace

// A picture's decode ahead of its first use: begun by whoever comes first, a prefetch thread or
// the texture's own first use; the pixels a prefetch made are handed over once.
struct FileResources::Early {
    std::string file;
    std::mutex mutex;
    std::condition_variable done;
    bool begun = false, finished = false, taken = false;
    Image image;
};

FileResources::FileResources(std::string assetsDir, ImageDecoder& decoder)
    : dir_(std::move(assetsDir)), decoder_(decoder) {}

FileResources::~FileResources() {
    for (std::thread& t : prefetching_) t.join();
}

TextureRef FileResources::loadTexture(std::string_view path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    TextureRef tex;
    if (safeRelative(path)) {
        std::string file = dir_ + "/resources/" + std::string(path) + ".png";
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) {
            auto early = std::make_shared<Early>();
            early->file = file;
            early_.push_back(early);
            ImageDecoder* decoder = &decoder_;
            tex = std::make_shared<Texture>(std::string(path), [early, decoder] {
                std::unique_lock lock(early->mutex);
                if (!early->begun) {
                    // Its own use came first: no prefetch will hand anything over.
                    early->begun = early->taken = early->finished = true;
                    lock.unlock();
                } else {
                    early->done.wait(lock, [&] { return early->finished; });
                    if (!std::exchange(early->taken, true)) return std::move(early->image);
                    lock.unlock();
                }
                return decodeFile(early->file, *decoder);
            });
        }
    }
    textures_.emplace(std::string(path), tex);
    return tex;
}

void FileResources::prefetch(int threads) {
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    auto work = [this, next, pictures = early_] {
        for (std::size_t i; (i = (*next)++) < pictures.size();) {
            Early& e = *pictures[i];
            {
                std::lock_guard lock(e.mutex);
                if (std::exchange(e.begun, true)) continue;
            }
            Image image = decodeFile(e.file, decoder_);
            std::lock_guard lock(e.mutex);
            e.image = std::move(image);
            e.finished = true;
            e.done.notify_all();
        }
    };
    for (int i = 0; i < threads; ++i) prefetching_.emplace_back(work);
}

void FileResources::dropAhead() {
    // First none is begun any more, then those under way are waited for: one that landed
    // after this call would be held (long after start-up, when this is called, none is).
    for (auto& early : early_) {
        std::lock_guard lock(early->mutex);
        if (!early->begun) early->begun = early->finished = true;
    }
    for (auto& early : early_) {
        std::unique_lock lock(early->mutex);
        early->done.wait(lock, [&] { return early->finished; });
        if (!std::exchange(early->taken, true)) early->image = Image{};
    }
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
