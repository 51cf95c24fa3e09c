/*
 * Sets a backlight's brightness from a percentage, on a worker thread when threaded is set.
 * setBrightness leaves the request in Shared and wakes the worker, which does the file work in
 * carryOut without the lock and records the Outcome; poll() later logs a refusal on its caller's
 * thread. Without a thread, one setBrightness call does all of this. The first refusal is final:
 * refused is never cleared, so later requests are dropped and the log gets one warning.
 */
#include "platform/linux/sysfs_backlight.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/linux/sysfs_attribute.hpp"
#include "platform/linux/sysfs_worker.hpp"
#include "text/log_text.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

// What one request came to: the value written, or why nothing was.
struct Outcome {
    long written = -1;
    std::string refusal;
};

std::string notRegular(const char* name) {
    return std::string(name) + " is not a regular file, so no backlight there";
}

Outcome carryOut(const std::string& folder, int percent) {
    int error = 0;
    const auto maxText = sysfs::readLine(folder + "/max_brightness", error);
    if (!maxText && error == EINVAL) return {-1, notRegular("max_brightness")};
    const auto max = maxText ? numbers::parseInt32(*maxText) : std::nullopt;
    // A maximum that is unreadable, not a number or below 1 ends the request before brightness is
    // opened.
    if (!max || *max < 1) return {-1, "no readable max_brightness, so no backlight there"};
    // At least one step: a brightness of 0 turns some panels off altogether.
    const long value = std::max(1L, std::lround(double(*max) * std::clamp(percent, 1, 100) / 100));
    // O_TRUNC is nothing to sysfs, and keeps a plain file (a test folder) to the one value.
    const int fd = sysfs::openAttribute(folder + "/brightness", O_WRONLY | O_TRUNC, error);
    if (fd < 0 && error == EINVAL) return {-1, notRegular("brightness")};
    const std::string line = numbers::integer(value) + "\n";
    if (fd >= 0) {
        // A short write counts as a failure as well; EIO stands in when errno is zero, so that
        // error cannot stay 0.
        if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
            error = errno ? errno : EIO;
        ::close(fd);
    }
    // error is still 0 here only if both the open and the write went through.
    if (error == EACCES || error == EPERM || error == EROFS)
        return {-1, std::string("cannot write brightness (") + std::strerror(error) +
                        "): let the dashboard's user write it, e.g. the udev rule ACTION==\"add\", "
                        "SUBSYSTEM==\"backlight\", RUN+=\"/bin/chgrp video "
                        "/sys/class/backlight/%k/brightness\", RUN+=\"/bin/chmod g+w "
                        "/sys/class/backlight/%k/brightness\" with the user in the group video"};
    if (error) return {-1, std::string("cannot write brightness (") + std::strerror(error) + ")"};
    return {value, {}};
}

}  // namespace

// Held by the SysfsBacklight and by the running worker through shared_ptr, so it lasts as long as
// either needs it.
struct SysfsBacklight::Shared {
    std::mutex mutex;
    std::condition_variable wake, done;
    // Only the newest request is kept: 30 followed by 40 before the worker takes it writes just
    // 40.
    std::optional<int> wanted;
    bool busy = false;
    bool stopping = false;
    // Stays set once a request has been refused, whereas refusal is emptied when it is logged.
    bool refused = false;
    long written = -1;
    std::optional<std::string> refusal;  // not logged yet

    // With the lock held: what a request came to.
    void record(const Outcome& o) {
        // A refusal puts this back to -1, even after earlier successful writes.
        written = o.written;
        if (o.refusal.empty()) return;
        refused = true;
        refusal = o.refusal;
    }

    static void run(std::shared_ptr<Shared> s, std::string folder) {
        std::unique_lock lock(s->mutex);
        for (;;) {
            // The condition is tested before sleeping, so a request made before the worker got
            // here is not lost.
            s->wake.wait(lock, [&] { return s->stopping || s->wanted; });
            // Stopping wins over a request still waiting, which is then not carried out.
            if (s->stopping) return;
            const int percent = *s->wanted;
            s->wanted.reset();
            if (!s->refused) {
                // Set before the lock is released: wanted is already empty, and without busy
                // settle() would report the write as finished while it is under way.
                s->busy = true;
                lock.unlock();
                const Outcome o = carryOut(folder, percent);
                lock.lock();
                s->busy = false;
                s->record(o);
            }
            // Also reached when the request was dropped after a refusal, so a waiting settle()
            // wakes up.
            s->done.notify_all();
        }
    }
};

SysfsBacklight::SysfsBacklight(std::string folder, Log& log, bool threaded)
    : folder_(std::move(folder)),
      log_(log),
      threaded_(threaded),
      shared_(std::make_shared<Shared>()) {}

SysfsBacklight::~SysfsBacklight() { sysfs::stopWorker(thread_, *shared_); }

void SysfsBacklight::setBrightness(int percent) {
    if (!threaded_) {
        if (!shared_->refused) shared_->record(carryOut(folder_, percent));
        report();
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->refused) return;
        shared_->wanted = percent;
    }
    // The worker starts with the first request. thread_ is not covered by the mutex, so
    // setBrightness must not be called from two threads at once.
    if (!thread_.joinable()) thread_ = std::thread(Shared::run, shared_, folder_);
    shared_->wake.notify_one();
}

void SysfsBacklight::poll() { report(); }

void SysfsBacklight::report() {
    std::optional<std::string> refusal;
    {
        std::lock_guard lock(shared_->mutex);
        // The swap empties the shared text, so it is logged once, and the logging itself happens
        // after the lock is released.
        refusal.swap(shared_->refusal);
    }
    if (refusal)
        log_.warning("backlight " + logQuote(folder_) + ": " + *refusal +
                     "; the brightness stays as it is");
}

long SysfsBacklight::written() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->written;
}

// True once no request is waiting or being carried out, at once if none was made; false when the
// time runs out first. It does not tell whether the write succeeded.
bool SysfsBacklight::settle(double seconds) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->done.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return !shared_->wanted && !shared_->busy; });
}

std::string SysfsBacklight::firstIn(const std::string& classFolder) {
    const std::vector<std::string> all = allIn(classFolder);
    return all.empty() ? std::string() : all.front();
}

std::vector<std::string> SysfsBacklight::allIn(const std::string& classFolder) {
    std::error_code ec;
    std::vector<std::string> folders;
    // With ec given, a folder that cannot be opened yields no entries, so the result is empty.
    // is_directory follows symbolic links, which is what the entries of a sysfs class folder are.
    for (const auto& entry : fs::directory_iterator(classFolder, ec))
        if (entry.is_directory(ec))
            folders.push_back(classFolder + "/" + entry.path().filename().string());
    // Directory order is unspecified; sorting makes firstIn pick the same folder each time for the
    // same entries.
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace cruscotto
