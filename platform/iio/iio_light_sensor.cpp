/*
 * Reads illuminance from a folder of small text files and hands the latest value to the frame. In
 * threaded mode a loop reads the folder, stores the result under a mutex and pauses, while lux
 * only copies what is stored. Without a thread, lux does the reading itself. Faults travel as text
 * beside the value, and a change of state leaves one pending message, which report logs on the
 * caller's side, so the reading thread never touches the log.
 */
#include "platform/iio/iio_light_sensor.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/linux/sysfs_attribute.hpp"
#include "platform/linux/sysfs_worker.hpp"
#include "text/log_text.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

// Tried in this order, so the unnumbered channel wins where a folder has both.
constexpr const char* channels[] = {"in_illuminance_", "in_illuminance0_"};

// Brighter than the sun at noon by far: a reading past it is a fault of the driver.
constexpr double mostLux = 1e6;

// What one reading came to: lux, or why there are none.
struct Reading {
    // Also carries raw, scale and offset values on their way through number, so it is not in lux
    // until readLux has finished.
    std::optional<double> lux;
    std::string fault;
};

std::string unreadable(const std::string& name, int error) {
    if (error == EINVAL) return name + " is not a regular file";
    std::string text = "cannot read " + name + " (" + std::strerror(error) + ")";
    if (error == EACCES || error == EPERM)
        text +=
            ": let the dashboard's user read it, e.g. the udev rule ACTION==\"add\", "
            "SUBSYSTEM==\"iio\", RUN+=\"/bin/chgrp video /sys%p/" +
            name + "\", RUN+=\"/bin/chmod g+r /sys%p/" + name +
            "\" with the user in the group video";
    return text;
}

// One attribute as a number; an absent optional attribute is fallback.
Reading number(const std::string& folder, const std::string& name,
               std::optional<double> fallback = std::nullopt) {
    int error = 0;
    const auto text = sysfs::readLine(folder + "/" + name, error);
    if (!text) {
        // Only a missing file takes the fallback. A scale that exists but cannot be read is a
        // fault, since assuming 1 would give a wrong light level without a word.
        if (fallback && error == ENOENT) return {fallback, {}};
        return {std::nullopt, unreadable(name, error)};
    }
    const auto value = numbers::parseDouble(*text);
    if (!value || !std::isfinite(*value))
        return {std::nullopt, name + " holds no number (" + logQuote(*text) + ")"};
    return {value, {}};
}

Reading readLux(const std::string& folder) {
    std::error_code ec;
    for (const char* channel : channels) {
        const std::string prefix(channel);
        Reading r;
        // A ready value in lux is preferred to a raw one. The first channel with either file
        // decides the result, even when reading it fails.
        if (fs::exists(folder + "/" + prefix + "input", ec)) {
            r = number(folder, prefix + "input");
        } else if (fs::exists(folder + "/" + prefix + "raw", ec)) {
            r = number(folder, prefix + "raw");
            const Reading scale = number(folder, prefix + "scale", 1.0);
            const Reading offset = number(folder, prefix + "offset", 0.0);
            if (!scale.lux || !offset.lux) return !scale.lux ? scale : offset;
            // The offset is added before scaling: raw 120, offset 5 and scale 0.5 give 62.5 lux.
            if (r.lux) r.lux = (*r.lux + *offset.lux) * *scale.lux;
        } else {
            continue;
        }
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (r.lux && !(*r.lux >= 0 && *r.lux <= mostLux))
            return {std::nullopt, "a reading of " + numbers::general(*r.lux) + " lux is no light"};
        return r;
    }
    return {std::nullopt,
            "no in_illuminance_input or in_illuminance_raw, so no light sensor there"};
}

}  // namespace

struct IioLightSensor::Shared {
    std::mutex mutex;
    std::condition_variable wake, done;
    bool stopping = false;
    bool busy = false;
    long readings = 0;
    std::optional<double> lux;
    std::string fault;                  // of the latest reading
    std::optional<std::string> report;  // not logged yet
    bool faulty = false;                // the fault is logged, and not yet over

    // With the lock held.
    void record(Reading r) {
        // Failed readings count as well, so settle also returns after a fault.
        ++readings;
        lux = r.lux;
        if (r.lux) {
            if (faulty) report = std::string("reads again");
            // A fault is reported when it begins or its text changes: ten equal failures make one
            // message, and the next good reading makes one more. An unlogged message is replaced
            // by a newer one, so report and faulty always agree.
            faulty = false;
        } else if (!faulty || r.fault != fault) {
            report = r.fault;
            faulty = true;
        }
        fault = r.fault;
    }

    // Static, with its own share of the state and its own copy of the folder, so the thread never
    // uses the sensor object.
    static void run(std::shared_ptr<Shared> s, std::string folder) {
        std::unique_lock lock(s->mutex);
        while (!s->stopping) {
            s->busy = true;
            // The lock is dropped while the files are read, otherwise a slow device would block
            // lux and with it the frame.
            lock.unlock();
            Reading r = readLux(folder);
            lock.lock();
            s->busy = false;
            s->record(std::move(r));
            s->done.notify_all();
            // Waiting releases the lock for the pause. The condition lets a stop end it early and
            // sends a spurious wake-up back to waiting.
            s->wake.wait_for(lock, std::chrono::duration<double>(secondsBetweenReadings),
                             [&] { return s->stopping; });
        }
    }
};

IioLightSensor::IioLightSensor(std::string folder, Log& log, bool threaded)
    : folder_(std::move(folder)),
      log_(log),
      threaded_(threaded),
      shared_(std::make_shared<Shared>()) {
    if (threaded_) thread_ = std::thread(Shared::run, shared_, folder_);
}

IioLightSensor::~IioLightSensor() { sysfs::stopWorker(thread_, *shared_); }

std::optional<double> IioLightSensor::lux() {
    if (!threaded_) {
        shared_->record(readLux(folder_));
        report();
    }
    std::lock_guard lock(shared_->mutex);
    return shared_->lux;
}

void IioLightSensor::poll() { report(); }

void IioLightSensor::report() {
    std::optional<std::string> line;
    bool fault;
    {
        std::lock_guard lock(shared_->mutex);
        // Taking the message out under the lock makes it appear once. The flag is copied in the
        // same hold, so that it belongs to this message, and logging waits until the lock is free.
        line.swap(shared_->report);
        fault = shared_->faulty;
    }
    if (!line) return;
    const std::string text = "light sensor " + logQuote(folder_) + ": " + *line;
    if (fault)
        log_.warning(text + "; no reading until it reads again");
    else
        log_.write(text);
}

bool IioLightSensor::settle(double seconds) const {
    std::unique_lock lock(shared_->mutex);
    // Counted from now, so a reading finished before the call does not satisfy the wait.
    const long before = shared_->readings;
    return shared_->done.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return shared_->readings > before && !shared_->busy; });
}

// Tests only that a file exists, not that it can be read, so a sensor lacking permission is still
// found and can report its fault.
bool IioLightSensor::isLightSensor(const std::string& folder) {
    std::error_code ec;
    for (const char* channel : channels)
        for (const char* kind : {"input", "raw"})
            if (fs::exists(folder + "/" + channel + kind, ec)) return true;
    return false;
}

std::string IioLightSensor::firstIn(const std::string& busFolder) {
    const std::vector<std::string> all = allIn(busFolder);
    return all.empty() ? std::string() : all.front();
}

std::vector<std::string> IioLightSensor::allIn(const std::string& busFolder) {
    std::error_code ec;
    std::vector<std::string> folders;
    // With the error code, a missing bus folder gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(busFolder, ec)) {
        const std::string folder = busFolder + "/" + entry.path().filename().string();
        // iio:deviceN entries are links into the device tree.
        if (entry.is_directory(ec) && isLightSensor(folder)) folders.push_back(folder);
    }
    // Directory order is unspecified, so sorting keeps firstIn's choice stable. The order is by
    // text: iio:device10 comes before iio:device2.
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace cruscotto
