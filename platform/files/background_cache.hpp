#pragma once
// The components' cache over a cache store: reads and writes run as jobs off the frame (or at
// once in a scripted run), reads are finished and the store's notes logged in poll().
#include "platform/cache.hpp"
#include "platform/cache_store.hpp"
#include "platform/common/job_queue.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class BackgroundCache final : public Cache {
public:
    BackgroundCache(CacheStore& store, Log& log, bool threaded)
        : store_(store), log_(log), jobs_(threaded) {}

    CacheReadRef read(const std::string& key) override;
    void write(const std::string& key, std::string bytes) override;
    void poll() override;
    // Tests: every job posted so far has run.
    void waitRun() { jobs_.waitRun(); }

private:
    CacheStore& store_;
    Log& log_;
    JobQueue jobs_;  // last: its thread stops first
};

}  // namespace cruscotto
