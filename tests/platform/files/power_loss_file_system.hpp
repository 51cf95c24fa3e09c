#pragma once
// A simulated device under FileStorage for power-loss tests, in the way of LevelDB's fault
// injection and SQLite's crash tests: a page cache over one folder, where written data reaches
// the device only when the file is flushed and a new, moved or removed name only when the folder
// is. The power can go at any change; at the restart each change the device had not been told to
// keep is lost or kept at random, in any combination: a name change whole or not at all, a
// file's data as last flushed or a random part of what was written since.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/posix_calls.hpp"

namespace cruscotto::testing {

class PowerLossFileSystem final : public PosixCalls {
public:
    explicit PowerLossFileSystem(std::string folder) : folder_(std::move(folder)) {}

    // A file already on the device.
    void place(const std::string& path, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        int id = int(inodes_.size());
        inodes_.push_back({bytes, bytes});
        names_[path] = namesOnDevice_[path] = id;
    }
    // The power goes at the change after this many more; from then on every call fails (EIO).
    void cutPowerAfter(long changes) {
        std::lock_guard lock(mutex_);
        changesLeft_ = changes;
    }
    bool powered() const {
        std::lock_guard lock(mutex_);
        return !off_;
    }
    // Changes made while the power was on, to know where a cut can fall.
    long changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    // Without hard links, as on FAT: link fails with EPERM.
    bool hardLinks = true;

    // Power back on, with what the device kept.
    void restart(std::mt19937& random) {
        std::lock_guard lock(mutex_);
        std::bernoulli_distribution kept(0.5);
        for (auto& change : pending_)
            if (kept(random))
                for (auto& [name, id] : change) {
                    if (id < 0)
                        namesOnDevice_.erase(name);
                    else
                        namesOnDevice_[name] = id;
                }
        for (auto& inode : inodes_) {
            if (inode.dirty && kept(random))
                inode.onDevice = inode.cached.substr(
                    0, std::uniform_int_distribution<size_t>(0, inode.cached.size())(random));
            inode.cached = inode.onDevice;
            inode.dirty = false;
        }
        names_ = namesOnDevice_;
        pending_.clear();
        open_.clear();
        off_ = false;
        changesLeft_ = -1;
    }

    // The bytes at a path as a reader sees them now; none for no file.
    std::optional<std::string> bytesAt(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto n = names_.find(path);
        if (n == names_.end()) return std::nullopt;
        return inodes_[size_t(n->second)].cached;
    }

    int open(const char* path, int flags, mode_t) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        if (isFolder(path)) {
            if (flags & O_CREAT) return fail(EISDIR);
            return newFd({-1, 0});
        }
        if (!inFolder(path)) return fail(ENOENT);
        auto n = names_.find(path);
        if (n == names_.end()) {
            if (!(flags & O_CREAT)) return fail(ENOENT);
            if (!change()) return -1;
            int id = int(inodes_.size());
            inodes_.push_back({});
            names_[path] = id;
            pending_.push_back({{path, id}});
            return newFd({id, 0});
        }
        if ((flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
        if (flags & O_DIRECTORY) return fail(ENOTDIR);
        if ((flags & O_TRUNC) && !inodes_[size_t(n->second)].cached.empty()) {
            if (!change()) return -1;
            inodes_[size_t(n->second)].cached.clear();
            inodes_[size_t(n->second)].dirty = true;
        }
        return newFd({n->second, 0});
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        Open* o = find(fd);
        if (!o) return fail(EBADF);
        if (o->inode < 0) return fail(EISDIR);
        const std::string& bytes = inodes_[size_t(o->inode)].cached;
        size_t n = o->offset < bytes.size() ? std::min(size, bytes.size() - o->offset) : 0;
        std::memcpy(buffer, bytes.data() + o->offset, n);
        o->offset += n;
        return ssize_t(n);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        Open* o = find(fd);
        if (!o || o->inode < 0) return fail(EBADF);
        if (!change()) return -1;
        Inode& inode = inodes_[size_t(o->inode)];
        if (inode.cached.size() < o->offset + size) inode.cached.resize(o->offset + size);
        inode.cached.replace(o->offset, size, static_cast<const char*>(data), size);
        inode.dirty = true;
        o->offset += size;
        return ssize_t(size);
    }
    int ftruncate(int fd, off_t size) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        Open* o = find(fd);
        if (!o || o->inode < 0) return fail(EBADF);
        Inode& inode = inodes_[size_t(o->inode)];
        if (inode.cached.size() == size_t(size)) return 0;
        if (!change()) return -1;
        inode.cached.resize(size_t(size));
        inode.dirty = true;
        return 0;
    }
    int fstat(int fd, struct stat* st) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        Open* o = find(fd);
        if (!o) return fail(EBADF);
        return describe(o->inode, st);
    }
    int stat(const char* path, struct stat* st) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        if (isFolder(path)) return describe(-1, st);
        auto n = names_.find(path);
        if (n == names_.end()) return fail(ENOENT);
        return describe(n->second, st);
    }
    int lstat(const char* path, struct stat* st) override { return stat(path, st); }
    int fdatasync(int fd) override { return fsync(fd); }
    int fsync(int fd) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        Open* o = find(fd);
        if (!o) return fail(EBADF);
        if (!change()) return -1;
        if (o->inode < 0) {
            for (auto& change : pending_)
                for (auto& [name, id] : change) {
                    if (id < 0)
                        namesOnDevice_.erase(name);
                    else
                        namesOnDevice_[name] = id;
                }
            pending_.clear();
        } else {
            Inode& inode = inodes_[size_t(o->inode)];
            inode.onDevice = inode.cached;
            inode.dirty = false;
        }
        return 0;
    }
    int close(int fd) override {
        std::lock_guard lock(mutex_);
        if (!open_.erase(fd)) return fail(EBADF);
        return off_ ? fail(EIO) : 0;
    }
    int rename(const char* from, const char* to) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        auto n = names_.find(from);
        if (n == names_.end() || !inFolder(to)) return fail(ENOENT);
        if (std::string(from) == to) return 0;
        if (!change()) return -1;
        int id = n->second;
        names_.erase(n);
        names_[to] = id;
        pending_.push_back({{to, id}, {from, -1}});
        return 0;
    }
    int exchange(const char* a, const char* b) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        auto na = names_.find(a), nb = names_.find(b);
        if (na == names_.end() || nb == names_.end()) return fail(ENOENT);
        if (!change()) return -1;
        std::swap(na->second, nb->second);
        pending_.push_back({{a, na->second}, {b, nb->second}});
        return 0;
    }
    int link(const char* existing, const char* newName) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        auto n = names_.find(existing);
        if (n == names_.end() || !inFolder(newName)) return fail(ENOENT);
        if (names_.count(newName)) return fail(EEXIST);
        if (!hardLinks) return fail(EPERM);
        if (!change()) return -1;
        names_[newName] = n->second;
        pending_.push_back({{newName, n->second}});
        return 0;
    }
    int unlink(const char* path) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        if (!names_.count(path)) return fail(isFolder(path) ? EISDIR : ENOENT);
        if (!change()) return -1;
        names_.erase(path);
        pending_.push_back({{path, -1}});
        return 0;
    }
    int mkdir(const char* path, mode_t) override {
        std::lock_guard lock(mutex_);
        if (off_) return fail(EIO);
        return fail(isFolder(path) ? EEXIST : EACCES);
    }

private:
    struct Inode {
        std::string cached, onDevice;
        bool dirty = false;
    };
    // One name change as the page cache made it: each name to its inode, or to none (-1).
    using NameChange = std::vector<std::pair<std::string, int>>;
    struct Open {
        int inode;  // -1 for the folder
        size_t offset;
    };

    static int fail(int error) {
        errno = error;
        return -1;
    }
    // Counts one change; false, with the power off, when the cut falls on it.
    bool change() {
        if (changesLeft_ == 0) {
            off_ = true;
            errno = EIO;
            return false;
        }
        if (changesLeft_ > 0) --changesLeft_;
        ++changes_;
        return true;
    }
    bool isFolder(const std::string& path) const {
        return path == folder_ || (folder_.rfind(path, 0) == 0 && folder_[path.size()] == '/') ||
               path == "/";
    }
    bool inFolder(const std::string& path) const {
        return path.size() > folder_.size() + 1 && path.rfind(folder_ + "/", 0) == 0 &&
               path.find('/', folder_.size() + 1) == std::string::npos;
    }
    int newFd(Open o) {
        open_[nextFd_] = o;
        return nextFd_++;
    }
    Open* find(int fd) {
        auto o = open_.find(fd);
        return o == open_.end() ? nullptr : &o->second;
    }
    int describe(int inode, struct stat* st) const {
        *st = {};
        if (inode < 0) {
            st->st_mode = S_IFDIR | 0755;
        } else {
            st->st_mode = S_IFREG | 0644;
            st->st_ino = ino_t(inode + 1);
            st->st_size = off_t(inodes_[size_t(inode)].cached.size());
            st->st_nlink = nlink_t(std::count_if(names_.begin(), names_.end(),
                                                 [&](auto& n) { return n.second == inode; }));
        }
        return 0;
    }

    std::string folder_;
    std::vector<Inode> inodes_;
    std::map<std::string, int> names_, namesOnDevice_;
    std::vector<NameChange> pending_;
    std::map<int, Open> open_;
    int nextFd_ = 100;
    long changes_ = 0, changesLeft_ = -1;
    // The storage writes a spare on the caller's thread while its own thread flushes another:
    // the device takes one call at a time, as a kernel keeps its calls apart.
    mutable std::recursive_mutex mutex_;
    bool off_ = false;
};

}  // namespace cruscotto::testing
