#include "platform/files/file_storage.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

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

FileKind FileStorage::kindOf(const std::string& path) {
    struct stat st;
    if (calls_.stat(path.c_str(), &st) == 0) return kindOfMode(st.st_mode);
    return errno == ENOENT || errno == ENOTDIR ? FileKind::none : FileKind::unknown;
}

std::optional<std::vector<std::string>> FileStorage::readAllLines(const std::string& path,
                                                                  std::string& error) {
    // Non-blocking, so that a FIFO put in the file's place cannot hold the frame.
    Fd f{calls_, calls_.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0)};
    if (f.fd < 0) {
        error = why("cannot open", path);
        return std::nullopt;
    }
    struct stat st;
    if (calls_.fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file: " + path;
        return std::nullopt;
    }
    if (st.st_size > maxReadBytes) {
        error = "too big to be ours (" + std::to_string(st.st_size) + " bytes): " + path;
        return std::nullopt;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        ssize_t n = calls_.read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = why("cannot read", path);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > size_t(maxReadBytes)) {
            error = "grew past the size limit while reading: " + path;
            return std::nullopt;
        }
    }
    return splitLines(text);
}

bool FileStorage::writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                                std::string& error) {
    std::string bytes;
    for (auto& l : lines) {
        bytes += l;
        bytes += '\n';
    }
    return replaceWith(path, bytes, error);
}

bool FileStorage::keepAside(const std::string& path, const std::string& keptPath,
                            std::string& error) {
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

bool FileStorage::replaceWith(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string folder = folderOf(path);
    makeFolder(folder);
    const FileKind kind = kindOf(path);
    if (kind != FileKind::none && kind != FileKind::regular && kind != FileKind::unknown) {
        error = path + " is " + std::string(kindName(kind)) + ", not a file: left as it is";
        return false;
    }
    // One fixed name, so a save killed half-way leaves at most this one file. Whatever stands
    // there goes first; the temporary is then created new, and if anything took the name in
    // between (a link, a folder) the create fails rather than writing through it.
    const std::string temp = path + ".tmp";
    calls_.unlink(temp.c_str());
    {
        Fd f{calls_,
             calls_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
        if (f.fd < 0) {
            error = why("cannot create", temp);
            return false;
        }
        if (!writeAll(calls_, f.fd, bytes.data(), bytes.size())) {
            error = why("cannot write", temp);
            calls_.unlink(temp.c_str());
            return false;
        }
        if (sync_ && calls_.fdatasync(f.fd) != 0) {
            error = why("cannot flush", temp);
            calls_.unlink(temp.c_str());
            return false;
        }
        int fd = f.fd;
        f.fd = -1;
        if (calls_.close(fd) != 0) {
            error = why("cannot close", temp);
            calls_.unlink(temp.c_str());
            return false;
        }
    }
    if (!sync_ && calls_.exchange(temp.c_str(), path.c_str()) == 0) {
        // Swapping the names is as atomic as a rename over the old file, and spares ext4's
        // write-back of the new data that such a rename starts (ten times the latency here).
        // Unflushed saves promise no durability, so that write-back is not wanted.
        calls_.unlink(temp.c_str());
    } else if (calls_.rename(temp.c_str(), path.c_str()) != 0) {
        error = why("cannot replace", path);
        calls_.unlink(temp.c_str());
        return false;
    }
    if (sync_) flushFolder(folder);
    return true;
}

}  // namespace cruscotto
