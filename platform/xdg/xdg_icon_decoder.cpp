/*
 * Hands out textures for PNG or SVG bytes before their pixels exist and fills them in later.
 * texture() checks the bytes and files a weak entry under a number; the texture's first use queues
 * a decoding job under that number. poll() collects finished jobs, and finish() then gives the
 * pixels to the texture or starts a second round with the fallback's bytes. An entry stays in
 * waiting_ through both rounds and goes when the last one ends.
 */
#include "platform/xdg/xdg_icon_decoder.hpp"

#include <fmt/format.h>

#include <exception>
#include <string>

#include "platform/xdg/xdg_icons.hpp"

namespace cruscotto {

XdgIconDecoder::XdgIconDecoder(Fallback fallback, Log* log)
    : fallback_(std::move(fallback)), log_(log) {}

Image XdgIconDecoder::standIn() { return Image{1, 1, {0x2a, 0x30, 0x38, 0xff}}; }

std::optional<Image> XdgIconDecoder::decode(std::span<const std::uint8_t> bytes, std::string& error,
                                            const PictureLimits& limits) {
    return XdgIcons::picture(bytes, limits, error);
}

TextureRef XdgIconDecoder::texture(std::string name, std::vector<std::uint8_t> bytes,
                                   const PictureLimits& limits, std::string& error) {
    // Both sides come from the header, so an oversized PNG is refused without decoding any of it.
    if (auto size = XdgIcons::pngSize(bytes)) {
        if (size->first == 0 || size->second == 0 || size->first > unsigned(limits.maxWidth) ||
            size->second > unsigned(limits.maxHeight)) {
            error = fmt::format("a picture of {}x{} pixels is larger than {}x{}", size->first,
                                size->second, limits.maxWidth, limits.maxHeight);
            return nullptr;
        }
    } else if (!XdgIcons::looksLikeSvg(bytes)) {
        error = "neither a PNG nor an SVG picture";
        return nullptr;
    }
    // Numbers are not reused, so a late result cannot land on another texture's entry.
    const std::uint64_t id = nextId_++;
    // Queued on the first use; a decoder gone by then (its queue with it) is not asked.
    auto first = [this, jobs = std::weak_ptr<JobQueue>(jobs_), id, bytes = std::move(bytes),
                  limits]() mutable {
        if (jobs.lock()) queue(id, std::move(bytes), limits, false);
    };
    auto texture = std::make_shared<Texture>(std::move(name), standIn(), std::move(first));
    // Holds the texture weakly: its users decide how long it lives, and finish() finds out whether
    // it still does.
    waiting_[id] = {texture, limits};
    return texture;
}

void XdgIconDecoder::queue(std::uint64_t id, std::vector<std::uint8_t> bytes, PictureLimits limits,
                           bool ours) {
    ++queued_;
    // The outer function runs on the queue's thread and touches just what it captured. The one it
    // returns calls finish(), which uses the maps and counters of the main thread.
    jobs_->post([this, id, bytes = std::move(bytes), limits, ours]() mutable -> JobQueue::Finish {
        std::string error;
        std::optional<Image> picture;
        // An exception becomes error text, so this failure also goes through finish(), where the
        // count goes down again and the fallback is tried.
        try {
            picture = XdgIcons::picture(bytes, limits, error, ours);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return [this, id, picture = std::move(picture), bytes = std::move(bytes),
                error = std::move(error)]() mutable {
            finish(id, std::move(picture), std::move(bytes), error);
        };
    });
}

void XdgIconDecoder::finish(std::uint64_t id, std::optional<Image> picture,
                            std::vector<std::uint8_t> bytes, const std::string& error) {
    --queued_;
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    // Null when the last user has dropped the texture; the result is then discarded and no
    // fallback is asked for.
    TextureRef texture = it->second.texture.lock();
    if (texture && picture) {
        // The file's bytes stay, far smaller than its pixels, should they be wanted again.
        texture->replace(std::move(*picture), [bytes = std::move(bytes), limits = it->second.limits,
                                               ours = it->second.fallingBack] {
            // Decodes anew from the kept bytes with the same limits and origin. Should that fail,
            // an empty image is returned.
            std::string error;
            auto again = XdgIcons::picture(bytes, limits, error, ours);
            return again ? std::move(*again) : Image{};
        });
    } else if (texture) {
        // Known only now, long after the catalogue kept the app: it shows a tile instead.
        auto bytes =
            !it->second.fallingBack && fallback_ ? fallback_(texture->name()) : std::nullopt;
        if (log_)
            log_->warning(fmt::format("picture {} not drawn ({}): {}", texture->name(), error,
                                      bytes ? "its tile is shown instead" : "none is shown"));
        if (bytes) {
            // Set before queueing, so that a tile which fails too does not ask for the fallback
            // again: two rounds at most. The return keeps the entry, which the second finish()
            // needs.
            it->second.fallingBack = true;
            queue(id, std::move(*bytes), it->second.limits, true);
            return;
        }
        texture->replace(standIn());  // no longer pending: this is all it will show
    }
    waiting_.erase(it);
}

void XdgIconDecoder::poll() { jobs_->collect(); }

}  // namespace cruscotto
