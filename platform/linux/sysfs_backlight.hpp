#pragma once
// The screen backlight of a Linux machine through sysfs: a /sys/class/backlight/NAME folder (or
// any folder laid out like one: brightness, max_brightness) whose brightness file is written.
// Writing it needs permission the kernel gives only to root unless a udev rule grants it; a
// refusal is logged once, naming that rule, and every later request is dropped.
#include <string>
#include <vector>

#include "platform/backlight.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class SysfsBacklight final : public Backlight {
public:
    SysfsBacklight(std::string folder, Log& log);

    void setBrightness(int percent) override;

    const std::string& folder() const { return folder_; }
    // The value last written to brightness, or -1 before any (or after a refusal).
    long written() const { return written_; }

    // The first backlight folder in classFolder, in name order; empty when there is none.
    static std::string firstIn(const std::string& classFolder = "/sys/class/backlight");
    // Every backlight folder in classFolder, in name order.
    static std::vector<std::string> allIn(const std::string& classFolder = "/sys/class/backlight");

private:
    void refuse(const std::string& why);

    std::string folder_;
    Log& log_;
    bool refused_ = false;
    long written_ = -1;
};

}  // namespace cruscotto
