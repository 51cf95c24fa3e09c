#include "platform/files/file_storage.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/whole_file.hpp"

namespace cruscotto {

namespace {

std::string why(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Closes on every path out, keeping errno of the failure that mattered.
struct Fd {
    PosixCalls& calls;
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            int saved = errno;
            calls.close(fd);
            errno = saved;
        }
    }
};

bool writeAll(PosixCalls& calls, int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = calls.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISFIFO(mode)) return FileKind::fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::device;
    if (S_ISSOCK(mode)) return FileKind::socket;
    return FileKind::unknown;
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

FileStorage::FileStorage(std::string directory, bool syncToDevice, PosixCalls& calls)
    : directory_(std::move(directory)), sync_(syncToDevice), calls_(calls) {}

FileStorage::~FileStorage() {
    std::string error;
    finish(error);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& [path, t] : targets_)
        for (const Spare& s : t.spares)
            if (!s.name.empty()) calls_.unlink(s.name.c_str());
}

FileKind FileStorage::diskKind(const std::string& path) {
    struct stat st;
    if (calls_.stat(path.c_str(), &st) == 0) return kindOfMode(st.st_mode);
    return errno == ENOENT || errno == ENOTDIR ? FileKind::none : FileKind::unknown;
}

FileKind FileStorage::kindOf(const std::string& path) {
    const FileKind kind = diskKind(path);
    if (kind == FileKind::none && sync_) {
        std::lock_guard lock(mutex_);
        auto t = targets_.find(path);
        if (t != targets_.end() && t->second.newest) return FileKind::regular;
    }
    return kind;
}

std::optional<std::vector<std::string>> FileStorage::readAllLines(const std::string& path,
                                                                  std::string& error) {
    if (sync_) {
        std::unique_lock lock(mutex_);
        auto t = targets_.find(path);
        if (t != targets_.end() && t->second.newest) {
            const std::string bytes = *t->second.newest;
            lock.unlock();
            return splitLines(bytes);
        }
    }
    // Non-blocking, so that a FIFO put in the file's place cannot hold the frame.
    Fd f{calls_, calls_.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0)};
    if (f.fd < 0) {
        error = why("cannot open", path);
        return std::nullopt;
    }
    const WholeFile whole = readWholeFile(f.fd, maxReadBytes, calls_);
    switch (whole.refused) {
        case WholeFile::Refused::nothing:
            return splitLines(whole.bytes);
        case WholeFile::Refused::notRegular:
            error = "not a regular file: " + path;
            break;
        case WholeFile::Refused::tooLarge:
            error = whole.size > maxReadBytes
                        ? "too big to be ours (" + std::to_string(whole.size) + " bytes): " + path
                        : "grew past the size limit while reading: " + path;
            break;
        case WholeFile::Refused::unreadable:
            error = "cannot read " + path + ": " + std::strerror(whole.error);
            break;
    }
    return std::nullopt;
}

bool FileStorage::writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                                std::string& error) {
    std::string bytes;
    for (auto& l : lines) {
        bytes += l;
        bytes += '\n';
    }
    return writeSpare(path, bytes, error);
}

bool FileStorage::keepAside(const std::string& path, const std::string& keptPath,
                            std::string& error) {
    // What is kept is what a read gives: a write of the file still on its way goes first.
    if (sync_) {
        std::unique_lock lock(mutex_);
        auto t = targets_.find(path);
        if (t != targets_.end() && t->second.newest) waitIdle(lock);
    }
    // A file kept before, whose replacement failed, is not kept twice.
    struct stat file, kept;
    if (calls_.lstat(path.c_str(), &file) == 0 && calls_.lstat(keptPath.c_str(), &kept) == 0 &&
        file.st_dev == kept.st_dev && file.st_ino == kept.st_ino)
        return true;
    // Each earlier copy one place on; the move onto the last place drops the oldest. Only files
    // and links move, never what someone else put under one of these names.
    for (int i = keptCopies - 1; i >= 1; --i) {
        const std::string from = i == 1 ? keptPath : keptPath + "." + std::to_string(i - 1);
        const std::string to = keptPath + "." + std::to_string(i);
        struct stat st;
        if (calls_.lstat(from.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (calls_.rename(from.c_str(), to.c_str()) != 0) {
            error = why("cannot move " + from + " to", to);
            return false;
        }
    }
    if (calls_.link(path.c_str(), keptPath.c_str()) != 0) {
        // A taken name is never replaced; any other refusal is a file system without links.
        if (errno == EEXIST || calls_.rename(path.c_str(), keptPath.c_str()) != 0) {
            error = why("cannot keep " + path + " as", keptPath);
            return false;
        }
    }
    // Before a write replaces the file, or a power loss could keep the write and lose the copy.
    if (sync_) flushFolder(folderOf(keptPath));
    return true;
}

void FileStorage::makeFolder(const std::string& folder) {
    struct stat st;
    if (calls_.stat(folder.c_str(), &st) == 0) return;
    const std::string parent = folderOf(folder);
    if (parent != folder) makeFolder(parent);
    // A failure shows as the failure to create the file inside it.
    calls_.mkdir(folder.c_str(), 0777);
}

void FileStorage::flushFolder(const std::string& folder) {
    // A failure here leaves the new names in place, so it is not reported as a failed write.
    Fd d{calls_, calls_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)};
    if (d.fd >= 0) calls_.fsync(d.fd);
}

bool FileStorage::replaceable(const std::string& path, std::string& error) {
    const FileKind kind = diskKind(path);
    if (kind == FileKind::none || kind == FileKind::regular || kind == FileKind::unknown)
        return true;
    error = path + " is " + std::string(kindName(kind)) + ", not a file: left as it is";
    return false;
}

bool FileStorage::writeSpare(const std::string& path, const std::string& bytes,
                             std::string& error) {
    int code = 0;
    if (writeSpareOnce(path, bytes, error, code)) return true;
    // A full disk: the settings come before what is only kept to save a download.
    if ((code != ENOSPC && code != EDQUOT) || !makeRoom_ || !makeRoom_((long long)bytes.size()))
        return false;
    error.clear();
    return writeSpareOnce(path, bytes, error, code);
}

bool FileStorage::writeSpareOnce(const std::string& path, const std::string& bytes,
                                 std::string& error, int& code) {
    makeFolder(folderOf(path));
    if (!replaceable(path, error)) return false;
    Spare* spare = nullptr;
    {
        std::lock_guard lock(mutex_);
        Target& t = targets_[path];
        for (size_t i = 0; i < t.spares.size(); ++i) {
            if (t.spares[i].name.empty()) {
                t.spares[i].name = path + ".tmp";
                if (i) t.spares[i].name += '.' + std::to_string(i);
            }
            if (t.spares[i].state == Spare::free && !spare) spare = &t.spares[i];
        }
    }
    // Only this thread takes a free spare, so it stays free while it is written.
    const int fd = openSpare(spare->name, error, code);
    if (fd < 0) return false;
    if (!writeAll(calls_, fd, bytes.data(), bytes.size()) ||
        calls_.ftruncate(fd, off_t(bytes.size())) != 0) {
        code = errno;
        error = why("cannot write", spare->name);
        calls_.close(fd);
        calls_.unlink(spare->name.c_str());
        return false;
    }
    if (!sync_) {
        // Swapped in at once, nothing flushed: the spare is free again.
        bool swapped = calls_.close(fd) == 0;
        if (!swapped) error = why("cannot close", spare->name);
        swapped = swapped && swapIn(path, spare->name, error);
        if (!swapped) calls_.unlink(spare->name.c_str());
        return swapped;
    }
    std::string earlier;
    {
        std::lock_guard lock(mutex_);
        Target& t = targets_[path];
        for (Spare& s : t.spares)
            if (s.state == Spare::waiting) {
                // Never to reach the device: this content is newer.
                calls_.close(s.fd);
                s = {s.name, Spare::free, -1};
            }
        *spare = {spare->name, Spare::waiting, fd};
        t.newest = bytes;
        earlier = std::exchange(t.lastError, {});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
    if (!earlier.empty()) {
        error = "an earlier content did not reach the device: " + earlier;
        return false;
    }
    return true;
}

int FileStorage::openSpare(const std::string& name, std::string& error, int& code) {
    // The content a swap left here is written over in place; non-blocking, so that a FIFO put
    // here cannot hold the caller. Anything but a file of this one name goes first (a link, a
    // file also kept aside under another name); the file is then created new, and if anything
    // took the name in between the create fails rather than writing through it. The first
    // failure that says something is the one reported: on a read-only disk, the create after it
    // would only say that the name is taken.
    Fd f{calls_, calls_.open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0)};
    // None there, a link or a FIFO: the create below settles those.
    int first = f.fd < 0 && errno != ENOENT && errno != ELOOP && errno != ENXIO ? errno : 0;
    struct stat st;
    if (f.fd >= 0 && calls_.fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        const int fd = f.fd;
        f.fd = -1;
        return fd;
    }
    if (calls_.unlink(name.c_str()) != 0 && errno != ENOENT && !first) first = errno;
    const int fd =
        calls_.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST && first) errno = first;
        code = errno;
        error = why("cannot create", name);
    }
    return fd;
}

bool FileStorage::flushAndSwap(const std::string& path, const std::string& spare, int fd,
                               std::string& error) {
    if (calls_.fdatasync(fd) != 0) {
        error = why("cannot flush", spare);
        calls_.close(fd);
        return false;
    }
    if (calls_.close(fd) != 0) {
        error = why("cannot close", spare);
        return false;
    }
    if (!swapIn(path, spare, error)) return false;
    flushFolder(folderOf(path));
    return true;
}

bool FileStorage::swapIn(const std::string& path, const std::string& spare, std::string& error) {
    if (!replaceable(path, error)) return false;
    // Swapped, the old content stays under the spare's name to be written over next time (and a
    // swap spares ext4 the write-back a rename over a file starts); where there is nothing to
    // swap with (the first write, a file system without the call), renamed over.
    if (!(diskKind(path) == FileKind::regular &&
          calls_.exchange(spare.c_str(), path.c_str()) == 0) &&
        calls_.rename(spare.c_str(), path.c_str()) != 0) {
        error = why("cannot replace", path);
        return false;
    }
    return true;
}

void FileStorage::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Spare* next = nullptr;
        Target* target = nullptr;
        std::string path;
        wake_.wait(lock, [&] {
            for (auto& [p, t] : targets_)
                for (Spare& s : t.spares)
                    if (s.state == Spare::waiting) {
                        next = &s, target = &t, path = p;
                        return true;
                    }
            return stopping_;
        });
        if (!next) return;
        next->state = Spare::flushing;
        busy_ = true;
        const std::string name = next->name;
        const int fd = next->fd;
        lock.unlock();
        std::string error;
        const bool swapped = flushAndSwap(path, name, fd, error);
        lock.lock();
        // Free once the folder is flushed: written over before, the old content could still be
        // the file a power loss leaves.
        *next = {name, Spare::free, -1};
        busy_ = false;
        if (!swapped) {
            target->lastError = error;
        } else if (std::none_of(target->spares.begin(), target->spares.end(),
                                [](const Spare& s) { return s.state != Spare::free; })) {
            // The newest content is on the device: nothing of an earlier failure is lost.
            target->newest.reset();
            target->lastError.clear();
        }
        idle_.notify_all();
    }
}

void FileStorage::waitIdle(std::unique_lock<std::mutex>& lock) {
    idle_.wait(lock, [this] {
        if (busy_) return false;
        for (auto& [p, t] : targets_)
            for (const Spare& s : t.spares)
                if (s.state != Spare::free) return false;
        return true;
    });
}

void FileStorage::waitForThread() {
    std::unique_lock lock(mutex_);
    waitIdle(lock);
}

bool FileStorage::finish(std::string& reason) {
    if (!sync_) return true;
    std::string error;
    std::unique_lock lock(mutex_);
    waitIdle(lock);
    // With the thread idle, a content still held was not kept by the device: it goes once more,
    // since no later write will carry it.
    std::map<std::string, std::string> again;
    for (auto& [path, t] : targets_)
        if (t.newest) {
            t.lastError.clear();
            again[path] = *t.newest;
        }
    lock.unlock();
    for (auto& [path, bytes] : again)
        if (std::string e; !writeSpare(path, bytes, e) && error.empty()) error = e;
    lock.lock();
    waitIdle(lock);
    for (auto& [path, t] : targets_) {
        if (!t.lastError.empty() && error.empty()) error = t.lastError;
        t.lastError.clear();
    }
    if (error.empty()) return true;
    reason = error;
    return false;
}

}  // namespace cruscotto
