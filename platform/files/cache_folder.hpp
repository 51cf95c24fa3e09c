#pragma once
// The cache folder on a POSIX file system: one file per entry (KEY.entry, '/' in a key a
// subfolder), written with the settings file's atomic replace. Each file opens with a header
// of a magic, the length and a checksum of what follows, so an entry cut short by a crash, or
// damaged on the device, is refused, removed and noted, never handed out. The folder stays
// under its size bound: past it, the least recently used entries go (use survives a restart as
// the file's modification time). Other files in the folder are left alone and not counted.
// Thread-safe; every call may wait on the disk.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/cache_store.hpp"
#include "platform/files/file_storage.hpp"

namespace cruscotto {

class CacheFolder final : public CacheStore {
public:
    // An empty directory keeps nothing (every load finds none) until setDirectory names one.
    CacheFolder(std::string directory, long long maxBytes, bool syncToDevice = true);

    void setDirectory(std::string directory);
    void setMaxBytes(long long maxBytes);
    const std::string& directory() const { return directory_; }

    std::optional<std::string> load(std::string_view key) override;
    bool store(std::string_view key, std::string_view bytes) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keysUnder(std::string_view prefix) override;
    std::vector<std::string> takeNotes() override;

    // What the entries take on disk, headers included.
    long long bytesUsed();

    // The file of an entry, and the bytes it holds (header and payload).
    std::string pathOf(std::string_view key) const;
    static std::string encode(std::string_view payload);
    // The payload, or none with the reason.
    static std::optional<std::string> decode(std::string_view file, std::string& why);

    static constexpr std::string_view suffix = ".entry";
    // Larger files are refused unread: no entry of ours comes near.
    static constexpr long long maxEntryBytes = 32 << 20;

private:
    struct Entry {
        long long bytes = 0;
        std::uint64_t use = 0;  // larger: used later
    };
    void scanLocked();
    void forgetLocked(const std::string& key);
    void touchLocked(const std::string& key, Entry& e);
    void trimLocked(const std::string& keep);
    void noteLocked(std::string line) {
        std::lock_guard lock(notesMutex_);
        notes_.push_back(std::move(line));
    }

    std::mutex mutex_;
    std::string directory_;
    long long maxBytes_;
    FileStorage files_;
    bool scanned_ = false;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::uint64_t, std::string> byUse_;
    std::uint64_t nextUse_ = 1;
    long long total_ = 0;
    bool storeFailing_ = false;  // noted once until a store works again
    // Apart, so that the main thread taking the notes never waits for a write to the disk.
    std::mutex notesMutex_;
    std::vector<std::string> notes_;
};

// FNV-1a, 64 bits: the entries' checksum, and short stable names for URLs in keys.
std::uint64_t fnv1a64(std::string_view bytes);
std::string hexName(std::uint64_t v);

}  // namespace cruscotto
