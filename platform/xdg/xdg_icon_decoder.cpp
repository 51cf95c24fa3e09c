#include "platform/xdg/xdg_icon_decoder.hpp"

#include <fmt/format.h>

#include "platform/xdg/xdg_icons.hpp"

namespace cruscotto {

XdgIconDecoder::XdgIconDecoder(Fallback fallback)
    : fallback_(std::move(fallback)), thread_([this] { run(); }) {}

XdgIconDecoder::~XdgIconDecoder() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->wake.notify_all();
    thread_.join();
}

Image XdgIconDecoder::standIn() { return Image{1, 1, {0x2a, 0x30, 0x38, 0xff}}; }

std::optional<Image> XdgIconDecoder::decode(std::span<const std::uint8_t> bytes, std::string& error,
                                            const PictureLimits& limits) {
    return XdgIcons::picture(bytes, limits, error);
}

TextureRef XdgIconDecoder::texture(std::string name, std::vector<std::uint8_t> bytes,
                                   const PictureLimits& limits, std::string& error) {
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
    const std::uint64_t id = nextId_++;
    // Handed to the threads on the first use; a decoder gone by then is not asked.
    auto first = [queue = std::weak_ptr<Queue>(queue_),
                  job = Job{id, std::move(bytes), limits}]() mutable {
        auto q = queue.lock();
        if (!q) return;
        {
            std::lock_guard lock(q->mutex);
            q->jobs.push_back(std::move(job));
        }
        q->wake.notify_one();
    };
    auto texture = std::make_shared<Texture>(std::move(name), standIn(), std::move(first));
    waiting_[id] = {texture, limits};
    return texture;
}

void XdgIconDecoder::poll() {
    std::vector<Result> ready;
    {
        std::lock_guard lock(queue_->mutex);
        ready.swap(queue_->results);
    }
    for (Result& r : ready) {
        auto it = waiting_.find(r.id);
        if (it == waiting_.end()) continue;
        TextureRef texture = it->second.texture.lock();
        if (texture && r.picture) {
            texture->replace(std::move(*r.picture));
        } else if (texture) {
            // Known only now, long after the catalogue kept the app: it shows a tile instead.
            auto bytes =
                !it->second.fallingBack && fallback_ ? fallback_(texture->name()) : std::nullopt;
            if (bytes) {
                it->second.fallingBack = true;
                {
                    std::lock_guard lock(queue_->mutex);
                    queue_->jobs.push_back({r.id, std::move(*bytes), it->second.limits});
                }
                queue_->wake.notify_one();
                continue;
            }
            texture->replace(standIn());  // no longer pending: this is all it will show
        }
        waiting_.erase(it);
    }
}

void XdgIconDecoder::run() {
    std::unique_lock lock(queue_->mutex);
    for (;;) {
        queue_->wake.wait(lock, [this] { return queue_->stopping || !queue_->jobs.empty(); });
        if (queue_->stopping) return;
        Job job = std::move(queue_->jobs.front());
        queue_->jobs.pop_front();
        lock.unlock();
        std::string error;
        Result r{job.id, std::nullopt};
        try {
            r.picture = XdgIcons::picture(job.bytes, job.limits, error);
        } catch (const std::exception&) {
        }
        lock.lock();
        queue_->results.push_back(std::move(r));
    }
}

}  // namespace cruscotto
