/*
 * Turns cache reads and writes into queued jobs that use the store, while poll() logs job failures
 * and store notes.
 */
#include "platform/files/background_cache.hpp"

namespace cruscotto {

// Caller and job share the result object. Only the finish step fills it, setting done last, so
// bytes must not be used before then.
CacheReadRef BackgroundCache::read(const std::string& key) {
    auto read = std::make_shared<CacheRead>();
    read->key = key;
    jobs_.post([this, read]() -> JobQueue::Finish {
        auto bytes = std::make_shared<std::optional<std::string>>(store_.load(read->key));
        return [read, bytes] {
            read->bytes = std::move(*bytes);
            read->done = true;
        };
    });
    return read;
}

void BackgroundCache::write(const std::string& key, std::string bytes) {
    jobs_.post([this, key, bytes = std::move(bytes)]() -> JobQueue::Finish {
        store_.store(key, bytes);
        return {};
    });
}

void BackgroundCache::poll() {
    for (auto& failure : jobs_.collect()) log_.warning("cache: " + failure);
    for (auto& note : store_.takeNotes()) log_.warning(note);
}

}  // namespace cruscotto
