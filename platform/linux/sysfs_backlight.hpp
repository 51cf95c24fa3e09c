#pragma once
// The screen backlight of a Linux machine through sysfs: a /sys/class/backlight/NAME folder (or
// any folder laid out like one: brightness, max_brightness) whose brightness file is written.
// Writing it needs permission the kernel gives only to root unless a udev rule grants it; a
// refusal is logged once, naming that rule, and every later request is dropped. Only regular
// files are opened (sysfs attributes are), never waiting on one: a FIFO or a device in their
// place is refused. The files are read and written on a thread of the backlight's own, so a
// slow driver never holds the frame, and quitting never waits for it.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backlight.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class SysfsBacklight final : public Backlight {
public:
    // threaded false: each request is carried out at once, inside setBrightness (tests).
    SysfsBacklight(std::string folder, Log& log, bool threaded = true);
    ~SysfsBacklight() override;
    SysfsBacklight(const SysfsBacklight&) = delete;
    SysfsBacklight& operator=(const SysfsBacklight&) = delete;

    // Only the latest request waiting for the thread is carried out.
    void setBrightness(int percent) override;
    void poll() override;

    const std::string& folder() const { return folder_; }
    // The value last written to brightness, or -1 before any (or after a refusal).
    long written() const;
    // Tests: waits until every request so far is carried out, at most seconds; false if not.
    bool settle(double seconds) const;

    // The first backlight folder in classFolder, in name order; empty when there is none.
    static std::string firstIn(const std::string& classFolder = "/sys/class/backlight");
    // Every backlight folder in classFolder, in name order.
    static std::vector<std::string> allIn(const std::string& classFolder = "/sys/class/backlight");

private:
    struct Shared;
    void report();

    std::string folder_;
    Log& log_;
    bool threaded_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace cruscotto
