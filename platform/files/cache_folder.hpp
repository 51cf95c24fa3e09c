#pragma once
// The cache folder on a POSIX file system: one file per entry (KEY.entry, '/' in a key a
// subfolder, each a real folder: links are refused), replaced atomically. Each file opens with a
// header of a magic, the length and a checksum of what follows, so an entry cut short by a crash,
// or damaged on the device, is refused, removed and noted, never handed out. The folder stays
// under its size bound, counted in the disk's blocks the files take: past it, the least recently
// used entries go (use survives a restart as the file's modification time). It also leaves the
// disk a reserve of free space, so that the settings beside it can always be saved: an entry
// that would cut into it drops older ones, or is not kept. Other files in the folder are left
// alone and not counted. Thread-safe; every call may wait on the disk.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cache_store.hpp"
#include "platform/files/entry_folder.hpp"

namespace cruscotto {

// The free space the cache leaves on its disk: a share of the disk, but at least a floor and at
// most a ceiling. The ceiling keeps a large disk's share (13 GB of a 256 GB one) from shutting
// the cache out of a disk with gigabytes free, since a settings file needs a few kilobytes.
struct CacheReserve {
    double share = 0.05;
    long long atLeast = 50LL << 20;
    long long atMost = 1LL << 30;
    long long bytesOn(long long diskBytes) const;
};

class CacheFolder final : public CacheStore {
public:
    // An empty directory keeps nothing (every load finds none) until setDirectory names one.
    CacheFolder(std::string directory, long long maxBytes, bool syncToDevice = true);
    // Waits for a scan begun by scanAhead.
    ~CacheFolder() override;
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    void setDirectory(std::string directory);
    void setMaxBytes(long long maxBytes);
    void setReserve(CacheReserve reserve);
    const std::string& directory() const { return directory_; }
    // Reads the folder's entries now, on a thread of its own, rather than at the first call
    // (which then waits for it): a start-up with many entries costs no caller the scan.
    void scanAhead();
    // For a save of bytes that met a full disk: drops the least recently used entries until the
    // disk has that much free and a little more. Whether it has.
    bool makeRoom(long long bytes);

    std::optional<std::string> load(std::string_view key) override;
    bool store(std::string_view key, std::string_view bytes) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keysUnder(std::string_view prefix) override;
    std::vector<std::string> takeNotes() override;

    // What the entries take on disk (the blocks of their files).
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
    static std::string fileOf(std::string_view key) {
        return std::string(key) + std::string(suffix);
    }
    void scanLocked();
    void addLocked(std::string key, long long bytes);
    void forgetLocked(const std::string& key);
    void touchLocked(Entry& e, const std::string& key);
    void trimLocked(const std::string& keep);
    // Drops the least recently used entries but keep until bytes of them went; false when none
    // could go.
    bool dropLocked(long long bytes, const std::string& keep);
    // Whether the disk keeps its reserve with size bytes more written, after dropping entries
    // for it; why not, when it does not.
    bool roomLocked(long long size, const std::string& keep, std::string& why);
    // A damaged entry, removed when it can be; named: noted.
    void refuseLocked(const std::string& file, const std::string& why, bool named);
    void failingLocked(std::string line);
    void noteLocked(std::string line) {
        std::lock_guard lock(notesMutex_);
        notes_.push_back(std::move(line));
    }

    std::mutex mutex_;
    std::string directory_;
    EntryFolder folder_{""};
    long long maxBytes_;
    bool sync_;
    CacheReserve reserve_;
    bool scanned_ = false;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::uint64_t, const std::string*> byUse_;  // keys of entries_
    std::uint64_t nextUse_ = 1;
    long long total_ = 0;
    bool storeFailing_ = false;  // noted once until a store works again
    std::thread scanner_;
    // Apart, so that the main thread taking the notes never waits for a write to the disk.
    std::mutex notesMutex_;
    std::vector<std::string> notes_;
};

// FNV-1a, 64 bits: the entries' checksum, and short stable names for URLs in keys.
std::uint64_t fnv1a64(std::string_view bytes);
std::string hexName(std::uint64_t v);

}  // namespace cruscotto
