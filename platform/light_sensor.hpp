#pragma once
// The ambient light sensor, where the device has one.
#include <optional>

namespace cruscotto {

class LightSensor {
public:
    virtual ~LightSensor() = default;
    // The illuminance in lux of the latest reading, or none while the sensor gives none (before
    // its first reading, or since it stopped reading). Never waits on the device.
    virtual std::optional<double> lux() = 0;
    // Main thread, once a frame: logs what a sensor that reads off the frame found.
    virtual void poll() {}
};

}  // namespace cruscotto
