/*
 * Writes, reads, removes, touches and lists files under one root folder, working through directory
 * descriptors rather than whole path strings. Single-file operations first call openParent, which
 * walks down from openRoot and yields a descriptor of the holding folder plus the last name; the
 * operation then acts on that name relative to the descriptor. Listing instead recurses through
 * scanFolder, one open descriptor per level. Failures travel as errno, which the Fd holder keeps
 * intact while it closes descriptors on the way out.
 */
#include "platform/files/entry_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/files/whole_file.hpp"

namespace cruscotto {

namespace {

// Closes on every path out, keeping errno of the failure that mattered.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
    // Hands the descriptor to the caller and leaves -1, so the destructor closes nothing.
    int release() { return std::exchange(fd, -1); }
};

std::string text(int code) { return std::strerror(code); }

// Folders deeper than a key can reach are not ours.
constexpr int deepest = 64;

}  // namespace

// The caller owns the descriptor returned. Only a missing root is created; any other failure to
// open it stands.
int EntryFolder::openRoot(bool create) const {
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        std::error_code ec;
        // The outcome in ec is not looked at: if the folders could not be made, the open below
        // fails and its errno is the one reported.
        std::filesystem::create_directories(root_, ec);
        fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

// For "a/b/c.txt" this opens the root, then a in it, then b in that, and returns b's descriptor
// with name "c.txt". A path without a slash gives the root's descriptor and the whole path as
// name. The name itself is not looked up, so it may be missing or of any kind.
int EntryFolder::openParent(std::string_view path, bool create, std::string& name) const {
    Fd dir{openRoot(create)};
    if (dir.fd < 0) return -1;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string_view::npos;
         start = slash + 1) {
        const std::string part(path.substr(start, slash - start));
        int next = ::openat(dir.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // Another writer may make it at the same moment.
            if (::mkdirat(dir.fd, part.c_str(), 0755) != 0 && errno != EEXIST) return -1;
            // Whoever made the folder, it is opened under the same flags, so a link that took the
            // name is still refused.
            next = ::openat(dir.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) return -1;
        ::close(dir.fd);
        dir.fd = next;
    }
    name = std::string(path.substr(start));
    return dir.release();
}

// Until the rename succeeds the old file is untouched, and each failure after the create removes
// the temporary again.
EntryFolder::Written EntryFolder::write(std::string_view path, std::string_view bytes,
                                        bool sync) const {
    Written w;
    const std::string full = root_ + "/" + std::string(path);
    auto fail = [&](const std::string& what, int code) {
        w.code = code;
        w.error = what + ": " + text(code);
        return w;
    };
    std::string name;
    Fd dir{openParent(path, true, name)};
    if (dir.fd < 0) {
        // ELOOP: a link where a folder goes; ENOTDIR: a file there.
        if (errno == ELOOP || errno == ENOTDIR) {
            w.code = errno;
            w.error = "a link or a file stands where a folder of " + full + " goes: left as it is";
            return w;
        }
        return fail("cannot make the folder of " + full, errno);
    }
    // Whatever stands at the temporary's name goes first; it is then created new, and if
    // anything took the name in between (a link, a folder) the create fails rather than writing
    // through it. A failure to remove it is the one reported: on a read-only disk the create
    // would only say that the name is taken.
    const std::string temp = name + ".tmp";
    int first = 0;
    if (::unlinkat(dir.fd, temp.c_str(), 0) != 0 && errno != ENOENT) first = errno;
    Fd file{
        ::openat(dir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (file.fd < 0)
        return fail("cannot create " + full + ".tmp", errno == EEXIST && first ? first : errno);
    const char* data = bytes.data();
    // A write may take only part of the bytes, so the loop goes on from where it stopped. Empty
    // content skips it and leaves an empty file.
    for (size_t left = bytes.size(); left > 0;) {
        const ssize_t n = ::write(file.fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before the unlink can overwrite errno. A write of 0 bytes sets no errno, so it
            // is given EIO.
            const int code = n < 0 ? errno : EIO;
            ::unlinkat(dir.fd, temp.c_str(), 0);
            return fail("cannot write " + full + ".tmp", code);
        }
        data += n;
        left -= size_t(n);
    }
    // Must come before the rename, or a power loss could leave the new name on content that never
    // reached the disk.
    if (sync && ::fdatasync(file.fd) != 0) {
        const int code = errno;
        ::unlinkat(dir.fd, temp.c_str(), 0);
        return fail("cannot flush " + full + ".tmp", code);
    }
    struct stat st;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 16 of them are
    // 8192 bytes. If fstat fails, used stays 0 and the write goes on.
    if (::fstat(file.fd, &st) == 0) w.used = (long long)st.st_blocks * 512;
    // Released first, so that the destructor does not close the same number again, which by then
    // may belong to another thread's file. A close can still report a failed write.
    if (::close(file.release()) != 0) {
        const int code = errno;
        ::unlinkat(dir.fd, temp.c_str(), 0);
        return fail("cannot close " + full + ".tmp", code);
    }
    // Within one folder this is atomic: readers see the old file or the new one. A link at the
    // final name is itself replaced, not what it points to.
    if (::renameat(dir.fd, temp.c_str(), dir.fd, name.c_str()) != 0) {
        const int code = errno;
        ::unlinkat(dir.fd, temp.c_str(), 0);
        return fail("cannot replace " + full, code);
    }
    // A failure here leaves the new name in place, so it is not reported as a failed write.
    if (sync) ::fsync(dir.fd);
    w.ok = true;
    return w;
}

// why is set on a refusal but never cleared, so a caller who tells a missing file by an empty why
// must pass it in empty.
std::optional<std::string> EntryFolder::read(std::string_view path, long long maxBytes,
                                             std::string& why) const {
    std::string name;
    Fd dir{openParent(path, false, name)};
    if (dir.fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            why = "a link or a file stands where a folder of it goes";
        else if (errno != ENOENT)
            why = "cannot open it: " + text(errno);
        return std::nullopt;
    }
    // O_NONBLOCK keeps a FIFO at this name from holding the open until a writer comes.
    Fd f{::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        if (errno != ENOENT) why = "cannot open it: " + text(errno);
        return std::nullopt;
    }
    WholeFile whole = readWholeFile(f.fd, maxBytes);
    switch (whole.refused) {
        case WholeFile::Refused::nothing:
            return std::move(whole.bytes);
        case WholeFile::Refused::notRegular:
            why = "not a regular file";
            break;
        case WholeFile::Refused::tooLarge:
            // With maxBytes 1000, a size of 4000 gives the first text; a size within the limit
            // means the excess showed only during the read.
            why = whole.size > maxBytes
                      ? "too large to be an entry (" + std::to_string(whole.size) + " bytes)"
                      : "grew past the size of an entry while it was read";
            break;
        case WholeFile::Refused::unreadable:
            why = "cannot read it whole: " + text(whole.error);
            break;
    }
    return std::nullopt;
}

// A missing folder on the way gives ENOENT just as a missing file does. With flags 0, unlinkat
// removes no folder.
int EntryFolder::remove(std::string_view path) const {
    std::string name;
    Fd dir{openParent(path, false, name)};
    if (dir.fd < 0) return errno;
    return ::unlinkat(dir.fd, name.c_str(), 0) == 0 ? 0 : errno;
}

void EntryFolder::touch(std::string_view path) const {
    std::string name;
    Fd dir{openParent(path, false, name)};
    // A null time sets both access and modification time to now. The result is dropped, so a
    // missing file passes silently.
    if (dir.fd >= 0) ::utimensat(dir.fd, name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

bool EntryFolder::space(long long& freeBytes, long long& totalBytes) const {
    // The root's disk, or, before the root is made, the disk of the folder it will be made in.
    struct statvfs v;
    std::string at = root_;
    // With root "/a/b/c" and only "/a" present, this asks for "/a/b/c", "/a/b", then "/a". Errors
    // other than ENOENT end the climb, as does a relative name with no slash left; the outputs are
    // then unset.
    while (::statvfs(at.c_str(), &v) != 0) {
        const size_t slash = at.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos || at.empty()) return false;
        at = slash == 0 ? "/" : at.substr(0, slash);
    }
    // f_bavail leaves out blocks reserved for the superuser, and is counted in f_frsize units.
    freeBytes = (long long)v.f_bavail * (long long)v.f_frsize;
    totalBytes = (long long)v.f_blocks * (long long)v.f_frsize;
    return true;
}

void EntryFolder::scan(std::string_view openSuffix,
                       const std::function<void(const Found&)>& visit) const {
    const int root = openRoot(false);
    if (root >= 0) scanFolder(root, "", openSuffix, visit, 0);
}

// Takes over fd: fdopendir owns it once it succeeds and closedir closes it, so the caller must
// not.
void EntryFolder::scanFolder(int fd, const std::string& prefix, std::string_view openSuffix,
                             const std::function<void(const Found&)>& visit, int depth) const {
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    const int dirFd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        // Some file systems give no type here (DT_UNKNOWN); those entries are settled by the stat
        // calls below, which do not follow links either.
        if (name == "." || name == ".." || e->d_type == DT_LNK) continue;
        Found found;
        found.path = prefix + std::string(name);
        struct stat st;
        Fd f;
        if (e->d_type == DT_DIR) {
            // Only the mode is filled in; nothing else of st is read for a folder.
            st.st_mode = S_IFDIR;
        } else if (name.ends_with(openSuffix) && !openSuffix.empty()) {
            // Opened first and examined through the descriptor: one look, and a name swapped
            // for a link in between is refused.
            f.fd = ::openat(dirFd, e->d_name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (f.fd < 0 || ::fstat(f.fd, &st) != 0) continue;
        } else if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The root has depth 0, so files in a folder at depth 64 are still visited, but its
            // subfolders are not entered.
            if (depth >= deepest) continue;
            const int sub =
                ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) scanFolder(sub, found.path + "/", openSuffix, visit, depth + 1);
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        found.size = st.st_size;
        found.used = (long long)st.st_blocks * 512;
        found.time = st.st_mtim;
        // Still owned by f, which closes it at the end of this round: the visitor must neither
        // close it nor keep it.
        found.fd = f.fd;
        visit(found);
    }
    ::closedir(d);
}

}  // namespace cruscotto
