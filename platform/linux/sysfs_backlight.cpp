#include "platform/linux/sysfs_backlight.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/number_format.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

SysfsBacklight::SysfsBacklight(std::string folder, Log& log)
    : folder_(std::move(folder)), log_(log) {}

void SysfsBacklight::refuse(const std::string& why) {
    written_ = -1;
    if (refused_) return;
    refused_ = true;
    log_.warning("backlight " + folder_ + ": " + why + "; the brightness stays as it is");
}

void SysfsBacklight::setBrightness(int percent) {
    if (refused_) return;
    std::ifstream maxFile(folder_ + "/max_brightness");
    std::string maxText;
    std::getline(maxFile, maxText);
    const auto max = numbers::parseInt32(maxText);
    if (!max || *max < 1) {
        refuse("no readable max_brightness, so no backlight there");
        return;
    }
    // At least one step: a brightness of 0 turns some panels off altogether.
    const long value = std::max(1L, std::lround(double(*max) * std::clamp(percent, 1, 100) / 100));
    const std::string path = folder_ + "/brightness";
    // O_TRUNC is nothing to sysfs, and keeps a plain file (a test folder) to the one value.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    const std::string text = numbers::integer(value) + "\n";
    int error = 0;
    if (fd < 0) {
        error = errno;
    } else {
        if (::write(fd, text.data(), text.size()) != ssize_t(text.size()))
            error = errno ? errno : EIO;
        ::close(fd);
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        refuse(std::string("cannot write brightness (") + std::strerror(error) +
               "): let the dashboard's user write it, e.g. the udev rule ACTION==\"add\", "
               "SUBSYSTEM==\"backlight\", RUN+=\"/bin/chgrp video "
               "/sys/class/backlight/%k/brightness\", RUN+=\"/bin/chmod g+w "
               "/sys/class/backlight/%k/brightness\" with the user in the group video");
        return;
    }
    if (error) {
        refuse(std::string("cannot write brightness (") + std::strerror(error) + ")");
        return;
    }
    written_ = value;
}

std::string SysfsBacklight::firstIn(const std::string& classFolder) {
    const std::vector<std::string> all = allIn(classFolder);
    return all.empty() ? std::string() : all.front();
}

std::vector<std::string> SysfsBacklight::allIn(const std::string& classFolder) {
    std::error_code ec;
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(classFolder, ec))
        if (entry.is_directory(ec))
            folders.push_back(classFolder + "/" + entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace cruscotto
