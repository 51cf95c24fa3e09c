#pragma once
// The GPU copies of the scene's textures: each uploaded once per revision of its pixels and
// scaled down past a size cap (then the texture's own copy is let go where it can be made
// again), freed some time after its texture is gone. The GPU side is behind
// TextureUploader, so the bookkeeping runs (and is tested) without a GL context.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/texture.hpp"

namespace cruscotto {

class TextureUploader {
public:
    virtual ~TextureUploader() = default;
    virtual unsigned create() = 0;
    // Pixels of a good RGBA image, at most the cap on each edge.
    virtual void upload(unsigned id, const Image& image) = 0;
    virtual void destroy(unsigned id) = 0;
};

// Halves an image (box filter) until both edges fit the cap.
Image fitTexture(const Image& image, int cap);

// Where a picture has any pixel that is not wholly transparent, on a grid of cells (the cell
// in column i and row j, rows from the top, at [j * columns + i]), each with a margin of the
// pixels a filtered sample in it reads when the picture is drawn at about its size or larger;
// none when it has no wholly transparent cell.
struct Coverage {
    static constexpr int columns = 32, rows = 32;
    std::vector<bool> cells;
    bool covered(int i, int j) const { return cells[std::size_t(j * columns + i)]; }
};
std::optional<Coverage> coverageOf(const Image& image);

class TextureCache {
public:
    TextureCache(TextureUploader& uploader, int maxSize);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GPU texture for t, uploaded if its pixels changed since the last call; the white
    // texture for none and for an image that is not a good RGBA picture. version, when given,
    // receives a number that differs whenever the texture's GPU pixels do (0 for white).
    unsigned get(const TextureRef& t, std::uint64_t* version = nullptr);
    // Frees the copies of textures that nobody holds any more.
    void collect();

    // Where the picture now on the GPU for t has pixels that show, when it has cells that are
    // wholly transparent (pictures of at least 256 pixels a side only); else none.
    const Coverage* coverage(const TextureRef& t) const;

    unsigned white() const { return white_; }
    int maxSize() const { return maxSize_; }
    std::size_t size() const { return slots_.size(); }
    long uploads() const { return uploads_; }

private:
    struct Slot {
        std::weak_ptr<Texture> source;
        unsigned id = 0;
        std::uint64_t revision = 0;
        std::uint64_t version = 0;
        std::optional<Coverage> coverage;
    };
    TextureUploader& uploader_;
    int maxSize_;
    unsigned white_ = 0;
    long uploads_ = 0;
    std::unordered_map<const Texture*, Slot> slots_;
};

}  // namespace cruscotto
