#pragma once
// The picture decoder at the platform seam, holding every decode until the test releases it,
// so a test can see what runs while a picture decodes. A decode never released gives up after
// ten seconds with an error, so a frame that waited for it makes a test fail, not hang.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/png/spng_decoder.hpp"

namespace cruscotto::testing {

class HeldDecoder final : public ImageDecoder {
public:
    using ImageDecoder::decode;
    std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error,
                                const PictureLimits& limits) override {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; })) {
            error = "the test never released the decode";
            return std::nullopt;
        }
        return real_.decode(bytes, error, limits);
    }

    int started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    SpngDecoder real_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool released_ = false;
};

}  // namespace cruscotto::testing
