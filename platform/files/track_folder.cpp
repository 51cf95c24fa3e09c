/*
 * Extends a log file by writing it anew for an addition: the old body without its closing, the new
 * text, the closing again. begin and add hand jobs to the queue, where write takes mutex_ and goes
 * through makeFolder, roomFor and writeOnce in that order, using path_ and closing_ from the last
 * begin. Failures come back as notes_, which poll logs on its caller's thread. makeRoom shares the
 * mutex, so it drops no file in the middle of a write.
 */
#include "platform/files/track_folder.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view suffix = ".gpx";
// A spare such as a.gpx.writing has the extension .writing, so files() neither counts it nor
// offers it for dropping.
constexpr std::string_view spareSuffix = ".writing";

std::string errorText(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(code);
}

}  // namespace

TrackFolder::TrackFolder(std::string folder, long long maxBytes, Log& log, bool threaded, bool sync,
                         PosixCalls& calls)
    : folder_(std::move(folder)),
      maxBytes_(maxBytes),
      log_(log),
      sync_(sync),
      calls_(calls),
      queue_(threaded) {}

TrackFolder::~TrackFolder() { queue_.waitRun(); }

void TrackFolder::setFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

void TrackFolder::setMaxBytes(long long maxBytes) {
    std::lock_guard lock(mutex_);
    maxBytes_ = maxBytes;
}

void TrackFolder::setReserve(CacheReserve reserve) {
    std::lock_guard lock(mutex_);
    reserve_ = reserve;
}

// The path and closing change inside the job, so additions queued earlier still go to the former
// file. The inner scope ends before write, which locks mutex_ itself and would otherwise deadlock.
void TrackFolder::begin(const std::string& name, std::string opening, std::string closing) {
    queue_.post([this, name, opening = std::move(opening), closing = std::move(closing)] {
        {
            std::lock_guard lock(mutex_);
            path_ = folder_ + "/" + name;
            closing_ = closing;
        }
        write(opening);
        return JobQueue::Finish{};
    });
}

void TrackFolder::add(std::string text) {
    queue_.post([this, text = std::move(text)] {
        write(text);
        return JobQueue::Finish{};
    });
}

void TrackFolder::poll() {
    std::vector<std::string> lines = queue_.collect();
    {
        std::lock_guard lock(mutex_);
        lines.insert(lines.end(), notes_.begin(), notes_.end());
        notes_.clear();
    }
    for (const std::string& l : lines) log_.warning(l);
}

// Call with mutex_ held, as it guards notes_ and failing_.
void TrackFolder::note(const std::string& line) {
    if (!failing_) notes_.push_back(line + " (nothing more is noted until a write works again)");
    failing_ = true;
}

// Text that comes before the first begin is dropped. Text that fails is not queued again; the next
// addition follows the last one that was written.
void TrackFolder::write(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (path_.empty()) return;
    makeFolder();
    std::string why;
    if (!roomFor((long long)text.size(), why)) {
        note("drive log: not written: " + why);
        return;
    }
    if (!writeOnce(text, why)) {
        note("drive log: " + path_ + " not written: " + why);
        return;
    }
    failing_ = false;
}

// The folder and those above it, through the calls a test may stand a device in for.
void TrackFolder::makeFolder() {
    // For /data/log this makes /data, then /data/log; starting at 1 skips the leading slash.
    // Results are ignored, since mkdir also fails for a folder that exists.
    for (size_t at = 1; at <= folder_.size(); ++at)
        if (at == folder_.size() || folder_[at] == '/')
            calls_.mkdir(folder_.substr(0, at).c_str(), 0755);
}

bool TrackFolder::writeOnce(const std::string& text, std::string& error) {
    const std::string spare = path_ + std::string(spareSuffix);
    const int fd = calls_.open(spare.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errorText("open", errno);
        return false;
    }
    bool ok = copyBody(fd, error);
    const std::string tail = text + closing_;
    for (size_t at = 0; ok && at < tail.size();) {
        const ssize_t n = calls_.write(fd, tail.data() + at, tail.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = errorText("write", n < 0 ? errno : EIO);
            ok = false;
        } else {
            at += size_t(n);
        }
    }
    // Flushed before the rename: otherwise a power loss could leave the target's name on content
    // that never reached the device.
    if (ok && sync_ && calls_.fdatasync(fd) != 0) {
        error = errorText("flush", errno);
        ok = false;
    }
    calls_.close(fd);
    if (ok && calls_.rename(spare.c_str(), path_.c_str()) != 0) {
        error = errorText("rename", errno);
        ok = false;
    }
    if (!ok) {
        calls_.unlink(spare.c_str());
        return false;
    }
    // The rename is a change to the folder, so the folder needs its own flush. A failure here is
    // ignored, as the file is already in place.
    if (sync_) {
        const int dir = calls_.open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (dir >= 0) {
            calls_.fsync(dir);
            calls_.close(dir);
        }
    }
    return true;
}

// The file as it stands, but its closing, into the spare.
bool TrackFolder::copyBody(int to, std::string& error) {
    const int from = calls_.open(path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (from < 0) {
        if (errno == ENOENT) return true;
        error = errorText("open", errno);
        return false;
    }
    struct stat st {};
    bool ok = calls_.fstat(from, &st) == 0;
    // The closing is cut by length and not compared, so the file must end with closing_: 1000
    // bytes with a closing of 10 copy 990.
    long long left = ok ? (long long)st.st_size - (long long)closing_.size() : 0;
    if (!ok) error = errorText("stat", errno);
    if (ok && left < 0) {
        error = "shorter than its closing";
        ok = false;
    }
    char buffer[1 << 16];
    while (ok && left > 0) {
        const ssize_t n =
            calls_.read(from, buffer, size_t(std::min<long long>(left, sizeof buffer)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errorText("read", errno) : "shorter than it was";
            ok = false;
            break;
        }
        for (ssize_t at = 0; ok && at < n;) {
            const ssize_t w = calls_.write(to, buffer + at, size_t(n - at));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = errorText("write", w < 0 ? errno : EIO);
                ok = false;
            } else {
                at += w;
            }
        }
        left -= n;
    }
    calls_.close(from);
    return ok;
}

// Oldest goes by name, not by file time, so names must sort in the order of their making. A
// missing folder gives an empty list.
std::vector<std::pair<std::string, long long>> TrackFolder::files() {
    std::vector<std::pair<std::string, long long>> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p.extension() != suffix || !it->is_regular_file(ec)) continue;
        const auto size = it->file_size(ec);
        if (!ec) out.emplace_back(p.string(), (long long)size);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// False when nothing but the current file is left or the removal fails, which ends the callers'
// loops.
bool TrackFolder::dropOldest() {
    for (const auto& [path, size] : files()) {
        if (path == path_) continue;
        std::error_code ec;
        return fs::remove(path, ec);
    }
    return false;
}

// When no file is left to drop, the size bound gives way and the current file may outgrow it,
// while the reserve refuses the addition. With a bound of 1000, files of 600 and 350 and 100 more
// bytes, dropping the older 600 leaves 450, which fits.
bool TrackFolder::roomFor(long long bytes, std::string& why) {
    for (;;) {
        long long total = 0;
        for (const auto& [path, size] : files()) total += size;
        if (total + bytes <= maxBytes_) break;
        if (!dropOldest()) break;
    }
    for (;;) {
        struct statvfs s {};
        // A disk that cannot say: the write will.
        if (::statvfs(folder_.c_str(), &s) != 0) return true;
        const long long freeBytes = (long long)s.f_bavail * (long long)s.f_frsize;
        const long long reserve = reserve_.bytesOn((long long)s.f_blocks * (long long)s.f_frsize);
        // The spare takes the whole file again while it is written.
        long long current = 0;
        for (const auto& [path, size] : files())
            if (path == path_) current = size;
        // With 900 free, a current file of 300 and 100 new bytes, 500 stay free while both copies
        // exist, which passes a reserve of up to 500.
        if (freeBytes - current - bytes >= reserve) return true;
        if (!dropOldest()) {
            why = "the disk under " + folder_ +
                  " is nearly full, and the rest is kept for the settings";
            return false;
        }
    }
}

// Waits for a write in progress. The margin is 64 KiB, and unlike roomFor this gives false when
// the disk cannot be measured.
bool TrackFolder::makeRoom(long long bytes) {
    std::lock_guard lock(mutex_);
    for (;;) {
        struct statvfs s {};
        if (::statvfs(folder_.c_str(), &s) != 0) return false;
        const long long freeBytes = (long long)s.f_bavail * (long long)s.f_frsize;
        if (freeBytes >= bytes + (64 << 10)) return true;
        if (!dropOldest()) return false;
    }
}

}  // namespace cruscotto
