/*
 * Keeps each cache entry in a checked file and, in memory, an index of sizes and order of use. The
 * first call that needs the index scans the folder; after that, loads, stores and removals keep
 * entries_, byUse_ and total_ in step, and trimming deletes from the low end of byUse_. The Locked
 * methods that touch the index expect mutex_ to be held. Notes gather under a mutex of their own
 * until takeNotes() hands them over.
 */
#include "platform/files/cache_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view magic = "CRCACHE1";
constexpr size_t headerBytes = 24;  // magic, payload length, checksum

// Low byte first whatever the machine's own order, so 258 is written as 02 01 and six zero bytes.
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xff);
}

std::uint64_t getU64(std::string_view in) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(in[size_t(i)]);
    return v;
}

// The whole file, or none with the reason (missing: none and an empty reason).
std::optional<std::string> readFile(const std::string& path, std::string& why) {
    // A link at this name makes the open fail instead of being followed, and a FIFO cannot hold
    // the caller; the fstat below then turns away whatever is not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) why = std::string("cannot open it: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_size > CacheFolder::maxEntryBytes) {
        why = "too large to be an entry (" + std::to_string(st.st_size) + " bytes)";
    } else {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got != bytes.size()) why = "cannot read it whole";
    }
    ::close(fd);
    // The reason doubles as the failure flag, so it must be empty when the call begins.
    if (!why.empty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : bytes) {
        // Through an unsigned byte: where char is signed, a negative one would spread its sign
        // over the upper bits and give another hash.
        h ^= std::uint8_t(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// Filled from the right to a fixed sixteen digits: 255 gives 00000000000000ff.
std::string hexName(std::uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[size_t(i)] = digits[v & 15];
    return out;
}

CacheFolder::CacheFolder(std::string directory, long long maxBytes, bool syncToDevice)
    : directory_(std::move(directory)), maxBytes_(maxBytes), files_("", syncToDevice) {}

// The index describes the old folder, so it is dropped, and the next call that needs it scans the
// new one. The old folder's files stay where they are.
void CacheFolder::setDirectory(std::string directory) {
    std::lock_guard lock(mutex_);
    directory_ = std::move(directory);
    scanned_ = false;
    entries_.clear();
    byUse_.clear();
    total_ = 0;
}

void CacheFolder::setMaxBytes(long long maxBytes) {
    std::lock_guard lock(mutex_);
    maxBytes_ = maxBytes;
    // Without a scan there is no index to trim by; the scan ends with its own trim against the new
    // bound.
    if (scanned_) trimLocked({});
}

std::string CacheFolder::pathOf(std::string_view key) const {
    return directory_ + "/" + std::string(key) + std::string(suffix);
}

std::string CacheFolder::encode(std::string_view payload) {
    std::string out;
    out.reserve(headerBytes + payload.size());
    out += magic;
    putU64(out, payload.size());
    putU64(out, fnv1a64(payload));
    out += payload;
    return out;
}

std::optional<std::string> CacheFolder::decode(std::string_view file, std::string& why) {
    // The size is checked first because the fixed offsets below need all 24 header bytes. A file
    // of 30 bytes leaves a payload of 6, and its length field must say 6.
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
    // Set even when there is no directory or the walk fails, so the folder is not walked again
    // until setDirectory() clears the flag.
    scanned_ = true;
    if (directory_.empty()) return;
    std::error_code ec;
    const fs::path root(directory_);
    struct Found {
        fs::file_time_type time;
        std::string key;
        long long bytes;
    };
    std::vector<Found> found;
    const std::string tempSuffix = std::string(suffix) + ".tmp";
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        std::string rel = it->path().lexically_relative(root).generic_string();
        if (rel.ends_with(tempSuffix)) {
            // Left by a write that a crash cut short; the entry it was to replace is whole.
            fs::remove(it->path(), ec);
            ec.clear();
            continue;
        }
        if (!rel.ends_with(suffix)) continue;
        std::string key = rel.substr(0, rel.size() - suffix.size());
        if (!validKey(key)) continue;
        found.push_back({it->last_write_time(ec), key, (long long)it->file_size(ec)});
        ec.clear();
    }
    // Oldest first, since uses are numbered in this order. The key settles equal times, so the
    // result does not depend on how the folder is listed.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.time, a.key) < std::tie(b.time, b.key);
    });
    for (auto& f : found) {
        Entry& e = entries_[f.key];
        e.bytes = f.bytes;
        e.use = nextUse_++;
        byUse_[e.use] = f.key;
        total_ += f.bytes;
    }
    trimLocked({});
}

void CacheFolder::forgetLocked(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    byUse_.erase(it->second.use);
    total_ -= it->second.bytes;
    entries_.erase(it);
}

void CacheFolder::touchLocked(const std::string& key, Entry& e) {
    byUse_.erase(e.use);
    e.use = nextUse_++;
    byUse_[e.use] = key;
}

void CacheFolder::trimLocked(const std::string& keep) {
    // With a bound of 100, entries of 40 and 40 and a new one of 50 make 130: the older 40 goes,
    // 90 is left and the loop stops.
    while (total_ > maxBytes_ && !byUse_.empty()) {
        auto oldest = byUse_.begin();
        // The entry just written goes last, and only when it alone is over the bound.
        if (oldest->second == keep && byUse_.size() > 1) oldest = std::next(oldest);
        // A copy, because forgetLocked() erases the byUse_ node this string lives in, and a
        // reference to it would dangle.
        const std::string key = oldest->second;
        ::unlink(pathOf(key).c_str());
        forgetLocked(key);
    }
}

std::optional<std::string> CacheFolder::load(std::string_view key) {
    std::lock_guard lock(mutex_);
    scanLocked();
    if (directory_.empty() || !validKey(key)) return std::nullopt;
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    const std::string name(key), path = pathOf(key);
    std::string why;
    std::optional<std::string> file = readFile(path, why);
    std::optional<std::string> payload;
    if (file) payload = decode(*file, why);
    if (!payload) {
        // An empty reason means the file is simply gone, so only the index is corrected. With a
        // reason, the file is removed and noted too.
        if (!why.empty()) {
            ::unlink(path.c_str());
            noteLocked("cache: removed the damaged entry " + path + " (" + why + ")");
        }
        forgetLocked(name);
        return std::nullopt;
    }
    touchLocked(name, it->second);
    // The use outlives this run as the file's time, which orders the entries at the next start.
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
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
    // The bound covers the header as well: at 1000 bytes, a payload of 976 is accepted and one of
    // 977 is not.
    const std::string name(key), encoded = encode(bytes);
    // It would be dropped at once, and every other entry before it.
    if ((long long)encoded.size() > maxBytes_) {
        noteLocked("cache: " + name + " is larger than the whole cache; not kept");
        return false;
    }
    std::string error;
    if (!files_.writeBytes(pathOf(key), encoded, error)) {
        if (!storeFailing_)
            noteLocked("cache: cannot keep " + name + ": " + error +
                       " (nothing more is noted until an entry is kept again)");
        // The index is left as it was: the write replaces the file only by its final rename, so an
        // earlier entry under this key can still be loaded.
        storeFailing_ = true;
        return false;
    }
    storeFailing_ = false;
    // The old size comes off first, or an overwritten entry would count twice: 100 bytes replaced
    // by 60 must lower the total by 40.
    forgetLocked(name);
    Entry& e = entries_[name];
    e.bytes = (long long)encoded.size();
    e.use = nextUse_++;
    byUse_[e.use] = name;
    total_ += e.bytes;
    trimLocked(name);
    return true;
}

void CacheFolder::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    scanLocked();
    if (directory_.empty() || !validKey(key)) return;
    ::unlink(pathOf(key).c_str());
    forgetLocked(std::string(key));
}

std::vector<std::string> CacheFolder::keysUnder(std::string_view prefix) {
    std::lock_guard lock(mutex_);
    scanLocked();
    std::vector<std::string> keys;
    // Keys with a common prefix stand together in the sorted map, so the walk starts at the first
    // and ends at the first that differs. An empty prefix gives every key.
    for (auto it = entries_.lower_bound(prefix); it != entries_.end(); ++it) {
        if (!it->first.starts_with(prefix)) break;
        keys.push_back(it->first);
    }
    return keys;
}

std::vector<std::string> CacheFolder::takeNotes() {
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
