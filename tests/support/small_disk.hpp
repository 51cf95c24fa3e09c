#pragma once
// A small disk for the tests of one that fills or turns read-only: a tmpfs of the given size
// mounted on a fresh folder, unmounted when this goes. Mounting needs root (CI runs as root);
// mounted() says whether it worked, so that a test can skip without it.
#include <sys/mount.h>

#include <string>

#include "tests/support/temp_dir.hpp"

namespace cruscotto::testing {

class SmallDisk {
public:
    // size as tmpfs takes it: "1m", "512k"; more: further options ("nr_inodes=64").
    explicit SmallDisk(const std::string& size, const std::string& more = "")
        : dir_("cruscotto-disk") {
        const std::string options =
            "size=" + size + ",mode=0755" + (more.empty() ? "" : "," + more);
        mounted_ = ::mount("tmpfs", dir_.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return dir_.path; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // As a disk remounted read-only by the kernel after an error.
    bool makeReadOnly() {
        return ::mount(nullptr, dir_.path.c_str(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace cruscotto::testing
