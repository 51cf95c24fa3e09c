#include "platform/files/file_storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cruscotto {

namespace {

std::string why(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Closes on every path out, keeping errno of the failure that mattered.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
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

FileStorage::FileStorage(std::string directory, bool syncToDevice)
    : directory_(std::move(directory)), sync_(syncToDevice) {}

bool FileStorage::exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::string>> FileStorage::readAllLines(const std::string& path,
                                                                  std::string& error) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        error = why("cannot open", path);
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
        ssize_t n = ::read(f.fd, buf, sizeof buf);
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

bool FileStorage::copyFile(const std::string& path, const std::string& copyPath,
                           std::string& error) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        error = why("cannot open", path);
        return false;
    }
    std::string bytes;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = why("cannot read", path);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
    }
    return replaceWith(copyPath, bytes, error);
}

bool FileStorage::replaceWith(const std::string& path, const std::string& bytes,
                              std::string& error) {
    const std::string folder = folderOf(path);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
    // One fixed name: a save killed half-way leaves at most this one file, which the next save
    // truncates.
    const std::string temp = path + ".tmp";
    {
        Fd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (f.fd < 0) {
            error = why("cannot create", temp);
            return false;
        }
        if (!writeAll(f.fd, bytes.data(), bytes.size())) {
            error = why("cannot write", temp);
            ::unlink(temp.c_str());
            return false;
        }
        if (sync_ && ::fdatasync(f.fd) != 0) {
            error = why("cannot flush", temp);
            ::unlink(temp.c_str());
            return false;
        }
        int fd = f.fd;
        f.fd = -1;
        if (::close(fd) != 0) {
            error = why("cannot close", temp);
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (!sync_ &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        // Swapping the names is as atomic as a rename over the old file, and spares ext4's
        // write-back of the new data that such a rename starts (ten times the latency here).
        // Unflushed saves promise no durability, so that write-back is not wanted.
        ::unlink(temp.c_str());
    } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = why("cannot replace", path);
        ::unlink(temp.c_str());
        return false;
    }
    if (sync_) {
        // The new name is only durable once the folder is; a failure here leaves the new file in
        // place, so it is not reported as a failed write.
        Fd d{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (d.fd >= 0) ::fsync(d.fd);
    }
    return true;
}

}  // namespace cruscotto
