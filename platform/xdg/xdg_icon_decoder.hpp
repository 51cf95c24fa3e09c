#pragma once
// The desktop's image decoder for icons that are the XDG files' own bytes (PNG or SVG): checked
// at once (a PNG from its header), decoded at the size asked on a thread of its own from the
// texture's first use on, a neutral stand-in shown until then. A picture that fails then shows
// the tile a given function draws for the texture's name. Pictures never used are never decoded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/common/job_queue.hpp"
#include "platform/image_decoder.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class XdgIconDecoder final : public ImageDecoder {
public:
    // Bytes of the picture to show for a texture (by its name) whose own failed to decode;
    // none to keep the stand-in. Called on the main thread.
    using Fallback = std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>;
    // log: where a picture that fails when shown is told of.
    explicit XdgIconDecoder(Fallback fallback, Log* log = nullptr);
    // Waits for the decode under way; those not begun are dropped.
    ~XdgIconDecoder() override = default;
    XdgIconDecoder(const XdgIconDecoder&) = delete;
    XdgIconDecoder& operator=(const XdgIconDecoder&) = delete;

    // PNG or SVG, here and now.
    using ImageDecoder::decode;
    std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error,
                                const PictureLimits& limits) override;
    // Refuses at once what is neither a PNG within limits (from its header) nor SVG.
    TextureRef texture(std::string name, std::vector<std::uint8_t> bytes,
                       const PictureLimits& limits, std::string& error) override;
    void poll() override;
    // Pictures asked for (first used) and not handed over yet.
    bool drawing() const { return queued_ > 0; }

    // What a texture shows until its pixels come: one pixel of the dashboard's dark blue-grey.
    static Image standIn();

private:
    struct Waiting {
        std::weak_ptr<Texture> texture;
        PictureLimits limits;
        bool fallingBack = false;
    };

    // ours: the fallback's bytes.
    void queue(std::uint64_t id, std::vector<std::uint8_t> bytes, PictureLimits limits, bool ours);
    // Main thread: hands a decoded picture to its texture, or tries the fallback.
    void finish(std::uint64_t id, std::optional<Image> picture, std::vector<std::uint8_t> bytes,
                const std::string& error);

    Fallback fallback_;
    Log* log_;
    std::map<std::uint64_t, Waiting> waiting_;  // main thread only
    std::uint64_t nextId_ = 0;
    int queued_ = 0;  // main thread only
    // Reached by the textures too, so that one used after the decoder is gone asks nobody. One
    // thread: the fonts of SVG text come through fontconfig, whose set-up and per-thread caches
    // do not take two threads at once. Last: its thread stops first.
    std::shared_ptr<JobQueue> jobs_ = std::make_shared<JobQueue>(true);
};

}  // namespace cruscotto
