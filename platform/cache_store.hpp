#pragma once
// The cache folder as the backends' workers see it: entries of bytes by key, read and written
// whole. Calls may wait on the disk, so they are made off the frame (a worker thread, or start-up);
// they may come from several threads at once. A store keeps itself within its size bound by
// dropping the least recently used entries, and never hands out a damaged entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cruscotto {

class CacheStore {
public:
    virtual ~CacheStore() = default;
    // Keys are '/'-separated names of letters, digits, '.', '-' and '_' ("tile/ab12/18/3/7").
    static bool validKey(std::string_view key);

    // The entry's bytes, or none when there is no such entry (a damaged one is removed and
    // noted). A read counts as a use.
    virtual std::optional<std::string> load(std::string_view key) = 0;
    // Replaces the entry whole, or leaves the old one: false (and a note) when it cannot.
    virtual bool store(std::string_view key, std::string_view bytes) = 0;
    virtual void remove(std::string_view key) = 0;
    // Every key that starts with prefix.
    virtual std::vector<std::string> keysUnder(std::string_view prefix) = 0;
    // What went wrong since the last call, one log line each; the main thread logs them.
    virtual std::vector<std::string> takeNotes() = 0;
};

inline bool CacheStore::validKey(std::string_view key) {
    if (key.empty() || key.size() > 200) return false;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('/', start);
        if (end == std::string_view::npos) end = key.size();
        std::string_view part = key.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-' || c == '_'))
                return false;
        start = end + 1;
    }
    return true;
}

}  // namespace cruscotto
