#pragma once
// The cache folder as the components see it: what was last shown, kept for the next run (the
// last weather, say). Reads are waited for like a request (co_await untilDone(read)) and writes
// return at once, so no frame waits on the disk. A read of an entry that is not there, or that
// was damaged, is done with no bytes.
#include <memory>
#include <optional>
#include <string>

#include "platform/pending.hpp"

namespace cruscotto {

struct CacheRead : Pending {
    std::string key;
    std::optional<std::string> bytes;
};
using CacheReadRef = std::shared_ptr<CacheRead>;

class Cache {
public:
    virtual ~Cache() = default;
    // Done in a later poll (keys as CacheStore::validKey says; any other is done with none).
    virtual CacheReadRef read(const std::string& key) = 0;
    // Replaces the entry later, off the frame; a later write of the same key wins.
    virtual void write(const std::string& key, std::string bytes) = 0;
    // Main thread, once a frame: finishes the reads that are ready and logs what went wrong.
    virtual void poll() = 0;
};

}  // namespace cruscotto
