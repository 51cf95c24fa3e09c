#pragma once
// The ambient light sensor of a Linux machine through IIO: a /sys/bus/iio/devices/iio:deviceN
// folder (or any folder laid out like one) with in_illuminance_input in lux, or
// in_illuminance_raw with in_illuminance_scale and in_illuminance_offset (lux = (raw + offset) x
// scale, a missing scale 1 and offset 0); drivers that number the channel (in_illuminance0_...)
// are read the same way. Read once a second on a thread of the sensor's own, so a slow bus never
// holds the frame; only regular files are opened, never waited on. A sensor that cannot be read
// says why once, naming the udev rule where permission is missing, and gives no reading until it
// reads again.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/light_sensor.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class IioLightSensor final : public LightSensor {
public:
    // threaded false: each lux() reads the folder at once (tests).
    IioLightSensor(std::string folder, Log& log, bool threaded = true);
    ~IioLightSensor() override;
    IioLightSensor(const IioLightSensor&) = delete;
    IioLightSensor& operator=(const IioLightSensor&) = delete;

    std::optional<double> lux() override;
    void poll() override;

    const std::string& folder() const { return folder_; }
    // Tests: waits until the thread has read the folder again, at most seconds; false if not.
    bool settle(double seconds) const;

    // Whether folder holds an illuminance channel.
    static bool isLightSensor(const std::string& folder);
    // The first folder of busFolder, in name order, that holds one; empty when none does.
    static std::string firstIn(const std::string& busFolder = "/sys/bus/iio/devices");
    // Every folder of busFolder that holds one, in name order.
    static std::vector<std::string> allIn(const std::string& busFolder = "/sys/bus/iio/devices");

    static constexpr double secondsBetweenReadings = 1;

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
