#pragma once
// Files below a root folder, reached only through real folders: each path is walked from the
// root one name at a time (openat with O_NOFOLLOW), so a link put where a folder or a file of
// ours goes is refused, never followed, and nothing is read or written outside the root. The
// root itself may be a link (a cache folder moved to another disk). What the cache folder keeps
// its entries in; thread-safe, as it holds no state but the root's name.
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto {

class EntryFolder {
public:
    explicit EntryFolder(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }

    struct Written {
        bool ok = false;
        int code = 0;        // errno of the first failure
        std::string error;   // what failed, with that errno's text
        long long used = 0;  // bytes of disk the new file takes
    };
    // Replaces the file at path (relative, '/'-separated) whole: a temporary beside it, created
    // new, written (flushed with sync), renamed over it, and the folder flushed. Missing folders
    // are made.
    Written write(std::string_view path, std::string_view bytes, bool sync) const;
    // The whole file, or none: missing (why empty), or not a regular file, over maxBytes or not
    // readable whole (why says so).
    std::optional<std::string> read(std::string_view path, long long maxBytes,
                                    std::string& why) const;
    // 0, or the errno of the failure (ENOENT when there is no such file).
    int remove(std::string_view path) const;
    // Sets the file's time to now.
    void touch(std::string_view path) const;
    // The disk the root is on: bytes free to us and its whole size; false when it cannot say.
    bool space(long long& freeBytes, long long& totalBytes) const;

    struct Found {
        std::string path;
        long long size = 0;
        long long used = 0;  // bytes of disk, blocks as the file system counts them
        timespec time{};
        int fd = -1;  // open for reading while the visitor runs (see scan)
    };
    // Every regular file below the root, links and what is not a file or folder left out.
    // Files whose name ends in openSuffix are passed open (fd), the others with fd -1.
    void scan(std::string_view openSuffix, const std::function<void(const Found&)>& visit) const;

private:
    // The folder that holds path, and the name of path in it; -1 with errno on failure.
    int openParent(std::string_view path, bool create, std::string& name) const;
    int openRoot(bool create) const;
    void scanFolder(int fd, const std::string& prefix, std::string_view openSuffix,
                    const std::function<void(const Found&)>& visit, int depth) const;

    std::string root_;
};

}  // namespace cruscotto
