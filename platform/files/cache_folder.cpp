/*
 * Keeps byte strings in files by key, with an index in memory of their sizes and order of use that
 * decides which go first. The calls that need the index take mutex_ and run scanLocked, which
 * fills it from the disk once; the helpers ending in Locked that touch the index or the folder
 * expect that mutex held. A store makes room, writes the file, and only then changes the index and
 * trims to the bound. A load checks the file against its header before handing out the payload,
 * then marks the entry as the latest used. Notes gather under a mutex of their own until takeNotes
 * collects them.
 */
#include "platform/files/cache_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

namespace cruscotto {

namespace {

constexpr std::string_view magic = "CRCACHE1";
constexpr size_t headerBytes = 24;  // magic, payload length, checksum

// Lowest byte first whatever the machine's own order: 300 is written as 2c 01 and six zero bytes.
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xff);
}

std::uint64_t getU64(std::string_view in) {
    std::uint64_t v = 0;
    // The cast stops a byte of 0x80 or more from being sign-extended over the bits already
    // gathered.
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(in[size_t(i)]);
    return v;
}

// A disk's reserve and an entry's room are counted with this much more: the folder may grow a
// block, and a file's last block is whole.
constexpr long long slackBytes = 8192;

std::string sizeText(long long bytes) {
    // Both branches round to the nearest unit: 1536 bytes read as 2 KB, and megabytes begin at 10
    // MB.
    if (bytes >= 10LL << 20) return std::to_string((bytes + (1 << 19)) >> 20) + " MB";
    return std::to_string((bytes + 512) >> 10) + " KB";
}

// At most this many damaged entries of a scan are named, one line each; then one line for the
// rest.
constexpr int namedAtScan = 3;

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : bytes) {
        // Without the cast, bytes from 0x80 up would hash differently where char is signed. Any
        // change to the result makes entries already on disk fail their checksum.
        h ^= std::uint8_t(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hexName(std::uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the last digit back, so small values keep their leading zeros: 255 ends in ff
    // after fourteen zeros.
    for (int i = 15; i >= 0; --i, v >>= 4) out[size_t(i)] = digits[v & 15];
    return out;
}

CacheFolder::CacheFolder(std::string directory, long long maxBytes, bool syncToDevice)
    : directory_(std::move(directory)),
      folder_(directory_),
      maxBytes_(maxBytes),
      sync_(syncToDevice) {}

CacheFolder::~CacheFolder() {
    // The scan uses this object's mutex and index, so it must end before they are destroyed.
    if (scanner_.joinable()) scanner_.join();
}

void CacheFolder::setDirectory(std::string directory) {
    std::lock_guard lock(mutex_);
    directory_ = std::move(directory);
    folder_ = EntryFolder(directory_);
    // The next call that needs the index scans the new folder. Entries of the old one are
    // forgotten here, but their files stay.
    scanned_ = false;
    entries_.clear();
    byUse_.clear();
    total_ = 0;
}

void CacheFolder::setMaxBytes(long long maxBytes) {
    std::lock_guard lock(mutex_);
    maxBytes_ = maxBytes;
    // Before the scan there is nothing to trim; the scan ends with a trim to whatever bound is set
    // by then.
    if (scanned_) trimLocked({});
}

void CacheFolder::setReserve(CacheReserve reserve) {
    std::lock_guard lock(mutex_);
    reserve_ = reserve;
}

void CacheFolder::scanAhead() {
    // A thread stays joinable after it has finished, so a later call starts no second one.
    if (scanner_.joinable()) return;
    scanner_ = std::thread([this] {
        std::lock_guard lock(mutex_);
        scanLocked();
    });
}

std::string CacheFolder::pathOf(std::string_view key) const {
    return directory_ + "/" + std::string(key) + std::string(suffix);
}

std::string CacheFolder::encode(std::string_view payload) {
    std::string out;
    out.reserve(headerBytes + payload.size());
    // The magic is at 0, the length at 8, the checksum at 16 and the payload from 24, so a payload
    // of 5 bytes makes a file of 29.
    out += magic;
    putU64(out, payload.size());
    putU64(out, fnv1a64(payload));
    out += payload;
    return out;
}

std::optional<std::string> CacheFolder::decode(std::string_view file, std::string& why) {
    // The size is tested first, since the fixed offsets read below need a whole header.
    if (file.size() < headerBytes || file.substr(0, magic.size()) != magic) {
        why = "no entry header";
        return std::nullopt;
    }
    const std::uint64_t length = getU64(file.substr(8, 8));
    std::string_view payload = file.substr(headerBytes);
    if (length != payload.size()) {
        why = "cut short: " + std::to_string(payload.size()) + " of " + std::to_string(length) +
              " bytes";
        return std::nullopt;
    }
    if (getU64(file.substr(16, 8)) != fnv1a64(payload)) {
        why = "checksum mismatch";
        return std::nullopt;
    }
    return std::string(payload);
}

void CacheFolder::scanLocked() {
    if (scanned_) return;
    // Set before the work, so the folder is read once and not again until setDirectory clears the
    // flag.
    scanned_ = true;
    if (directory_.empty()) return;
    int refused = 0;
    struct Found {
        timespec time;
        std::string key;
        long long bytes;
    };
    std::vector<Found> found;
    const std::string tempSuffix = std::string(suffix) + ".tmp";
    folder_.scan(suffix, [&](const EntryFolder::Found& f) {
        if (f.path.ends_with(tempSuffix)) {
            // Left by a write that a crash cut short; the entry it was to replace is whole.
            folder_.remove(f.path);
            return;
        }
        if (!f.path.ends_with(suffix)) return;
        std::string key = f.path.substr(0, f.path.size() - suffix.size());
        // A name that is no valid key cannot be an entry, so the file is left alone.
        if (!validKey(key)) return;
        // The header's length must be the file's: a file that says otherwise (a sparse one of
        // hundreds of megabytes, one cut short) is not counted as an entry, and goes.
        std::string why;
        char header[headerBytes];
        // Each test relies on the ones before it: the length is compared only once the file is
        // known to hold a header, so the subtraction cannot wrap. The checksum is left to load, as
        // checking it here would mean reading every file in full.
        if (f.size > maxEntryBytes)
            why = "too large to be an entry (" + std::to_string(f.size) + " bytes)";
        else if (f.size < (long long)headerBytes ||
                 ::pread(f.fd, header, headerBytes, 0) != ssize_t(headerBytes) ||
                 std::string_view(header, magic.size()) != magic)
            why = "no entry header";
        else if (const std::uint64_t length = getU64(std::string_view(header + 8, 8));
                 length != std::uint64_t(f.size) - headerBytes)
            why = std::string(length > std::uint64_t(f.size) - headerBytes
                                  ? "cut short: "
                                  : "longer than its header says: ") +
                  std::to_string(f.size - (long long)headerBytes) + " of " +
                  std::to_string(length) + " bytes";
        if (!why.empty()) {
            // Every refused file is counted and its removal tried, but with five damaged ones
            // three are named and the line below reports 2 more.
            refuseLocked(f.path, why, ++refused <= namedAtScan);
            return;
        }
        found.push_back({f.time, std::move(key), f.used});
    });
    if (refused > namedAtScan)
        noteLocked("cache: " + std::to_string(refused - namedAtScan) + " more damaged entries in " +
                   directory_ + " were refused");
    // Oldest first, because addLocked numbers the entries in the order they come, and the lowest
    // number is dropped first. The key settles equal times.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.time.tv_sec, a.time.tv_nsec, a.key) <
               std::tie(b.time.tv_sec, b.time.tv_nsec, b.key);
    });
    for (auto& f : found) addLocked(std::move(f.key), f.bytes);
    trimLocked({});
}

void CacheFolder::refuseLocked(const std::string& file, const std::string& why, bool named) {
    // The index is not touched: the scan has not added the file yet, and load forgets the entry
    // itself.
    const int gone = folder_.remove(file);
    if (!named) return;
    const std::string path = directory_ + "/" + file;
    // Said to be removed only when it went: on a read-only disk it stays, and is only left out.
    std::string line = gone == 0 || gone == ENOENT
                           ? "cache: removed the damaged entry " + path + " (" + why + ")"
                           : "cache: the damaged entry " + path + " (" + why +
                                 ") cannot be removed: " + std::strerror(gone) + "; it is left out";
    noteLocked(std::move(line));
}

// The key must not be in the index already, or its old size would stay in total_ and its old
// number in byUse_; store forgets it first. byUse_ points at the map's own key, which stays in
// place until that entry is erased.
void CacheFolder::addLocked(std::string key, long long bytes) {
    auto it = entries_.try_emplace(std::move(key)).first;
    it->second.bytes = bytes;
    it->second.use = nextUse_++;
    byUse_[it->second.use] = &it->first;
    total_ += bytes;
}

void CacheFolder::forgetLocked(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    // Goes before the entry, whose key it points at. Only the index changes here; removing the
    // file is the caller's part.
    byUse_.erase(it->second.use);
    total_ -= it->second.bytes;
    entries_.erase(it);
}

void CacheFolder::touchLocked(Entry& e, const std::string& key) {
    byUse_.erase(e.use);
    e.use = nextUse_++;
    // The pointer has to be to the key inside the map, as the caller's string may be a local that
    // is soon gone.
    byUse_[e.use] = &entries_.find(key)->first;
}

// True means that at least one entry went, not that bytes were reached. Asked for 10000 with
// entries of 4096 and 8192, it drops both.
bool CacheFolder::dropLocked(long long bytes, const std::string& keep) {
    bool dropped = false;
    for (long long gone = 0; gone < bytes && !byUse_.empty();) {
        auto oldest = byUse_.begin();
        // The entry just written goes last, and only when it alone is left.
        if (*oldest->second == keep) {
            // With keep the sole entry the loop ends here, so keep is never dropped even if too
            // little went.
            if (byUse_.size() == 1) break;
            oldest = std::next(oldest);
        }
        const std::string key = *oldest->second;
        gone += entries_.find(key)->second.bytes;
        folder_.remove(fileOf(key));
        forgetLocked(key);
        dropped = true;
    }
    return dropped;
}

void CacheFolder::trimLocked(const std::string& keep) {
    if (total_ > maxBytes_) dropLocked(total_ - maxBytes_, keep);
}

long long CacheReserve::bytesOn(long long diskBytes) const {
    // The floor is applied last and so wins over the ceiling. With the defaults a 256 GB disk
    // reserves 1 GB, a 10 GB one 512 MB and a 500 MB one 50 MB.
    return std::max(std::min((long long)(share * double(diskBytes)), atMost), atLeast);
}

bool CacheFolder::roomLocked(long long size, const std::string& keep, std::string& why) {
    // Free space is measured again after each drop, since the sizes in the index need not match
    // what the disk gains. Each further round has dropped an entry, so the loop ends.
    for (;;) {
        long long freeBytes = 0, diskBytes = 0;
        // A disk that cannot say: the write will.
        if (!folder_.space(freeBytes, diskBytes)) return true;
        const long long reserve = reserve_.bytesOn(diskBytes);
        // With 1030 MB free, a reserve of 1024 MB and an entry of 10 MB, this is 4 MB and the
        // slack.
        const long long short_ = reserve + size + slackBytes - freeBytes;
        if (short_ <= 0) return true;
        if (!dropLocked(short_, keep)) {
            why = "the disk under " + directory_ + " has " + sizeText(freeBytes) + " free, and " +
                  sizeText(reserve) + " are kept free for the settings and other programs";
            return false;
        }
    }
}

void CacheFolder::failingLocked(std::string line) {
    // A disk that stays full would otherwise add a line for each store; a store that succeeds
    // clears the flag.
    if (!storeFailing_) noteLocked(line + " (nothing more is noted until an entry is kept again)");
    storeFailing_ = true;
}

bool CacheFolder::makeRoom(long long bytes) {
    std::lock_guard lock(mutex_);
    scanLocked();
    if (directory_.empty()) return false;
    // Taken before any drop, so that the note can tell how many entries went and what they held.
    const long long before = total_;
    const size_t count = entries_.size();
    bool enough = false;
    for (;;) {
        long long freeBytes = 0, diskBytes = 0;
        if (!folder_.space(freeBytes, diskBytes)) break;
        // A little more than the save, so that the next few find room too.
        const long long wanted = bytes + slackBytes + std::min(1LL << 20, diskBytes / 20);
        if (freeBytes >= wanted) {
            enough = true;
            break;
        }
        if (!dropLocked(wanted - freeBytes, {})) break;
    }
    if (entries_.size() < count)
        noteLocked("cache: dropped " + std::to_string(count - entries_.size()) + " entries (" +
                   sizeText(before - total_) + ") for a save on a full disk");
    return enough;
}

std::optional<std::string> CacheFolder::load(std::string_view key) {
    std::lock_guard lock(mutex_);
    scanLocked();
    if (directory_.empty() || !validKey(key)) return std::nullopt;
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    const std::string name(key), file = fileOf(key);
    std::string why;
    std::optional<std::string> bytes = folder_.read(file, maxEntryBytes, why);
    std::optional<std::string> payload;
    if (bytes) payload = decode(*bytes, why);
    if (!payload) {
        // Without a reason the entry only leaves the index, with no note and no attempt at
        // removal.
        if (!why.empty()) refuseLocked(file, why, true);
        forgetLocked(name);
        return std::nullopt;
    }
    // Only a payload that passed its checks counts as a use.
    touchLocked(it->second, name);
    // The use outlives this run as the file's time, which orders the entries at the next start.
    folder_.touch(file);
    return payload;
}

bool CacheFolder::store(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    scanLocked();
    if (directory_.empty()) return false;
    if (!validKey(key)) {
        noteLocked("cache: refused the entry name \"" + std::string(key.substr(0, 80)) + "\"");
        return false;
    }
    const std::string name(key), encoded = encode(bytes);
    // It would be dropped at once, and every other entry before it.
    if ((long long)encoded.size() > maxBytes_) {
        noteLocked("cache: " + name + " is larger than the whole cache; not kept");
        return false;
    }
    std::string why;
    // The key's present entry is spared while room is made, so a store that fails can still leave
    // the older bytes to load.
    if (!roomLocked((long long)encoded.size(), name, why)) {
        failingLocked("cache: cannot keep " + name + ": " + why);
        return false;
    }
    EntryFolder::Written w = folder_.write(fileOf(key), encoded, sync_);
    // The disk filled all the same (another program): older entries give their room.
    if (!w.ok && (w.code == ENOSPC || w.code == EDQUOT)) {
        // If the disk cannot say, these stay zero and the reserve comes out as its floor.
        long long freeBytes = 0, diskBytes = 0;
        folder_.space(freeBytes, diskBytes);
        // The write is tried once more, and only if something was dropped.
        if (dropLocked((long long)encoded.size() + slackBytes + reserve_.bytesOn(diskBytes), name))
            w = folder_.write(fileOf(key), encoded, sync_);
    }
    if (!w.ok) {
        failingLocked("cache: cannot keep " + name + ": " + w.error);
        return false;
    }
    storeFailing_ = false;
    // The replaced entry's size leaves the total before the new one is added, or the key would
    // count twice.
    forgetLocked(name);
    addLocked(name, w.used);
    trimLocked(name);
    return true;
}

void CacheFolder::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    scanLocked();
    if (directory_.empty() || !validKey(key)) return;
    // Tried even when the index does not know the key, so a file left out of it can go too.
    folder_.remove(fileOf(key));
    forgetLocked(std::string(key));
}

std::vector<std::string> CacheFolder::keysUnder(std::string_view prefix) {
    std::lock_guard lock(mutex_);
    scanLocked();
    std::vector<std::string> keys;
    // Keys are sorted, so those sharing the prefix stand together and the first without it ends
    // the walk.
    for (auto it = entries_.lower_bound(prefix); it != entries_.end(); ++it) {
        if (!it->first.starts_with(prefix)) break;
        keys.push_back(it->first);
    }
    return keys;
}

std::vector<std::string> CacheFolder::takeNotes() {
    // Takes neither mutex_ nor a scan, so it does not wait for a store in progress.
    std::lock_guard lock(notesMutex_);
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

long long CacheFolder::bytesUsed() {
    std::lock_guard lock(mutex_);
    scanLocked();
    return total_;
}

}  // namespace cruscotto
