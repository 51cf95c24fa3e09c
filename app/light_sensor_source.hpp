#pragma once
// The light sensor the config names: an IIO folder, the first one of the machine ("auto"), or
// none.
#include <memory>
#include <string>

#include "platform/app_config.hpp"
#include "platform/light_sensor.hpp"
#include "platform/log.hpp"

namespace cruscotto {

// None for "none", and for "auto" on a machine without a light sensor (said on log). busFolder
// is where "auto" looks; threaded false reads the folder at each lux() (tests).
std::unique_ptr<LightSensor> makeLightSensor(const DisplayConfig& config, Log& log,
                                             const std::string& busFolder = "/sys/bus/iio/devices",
                                             bool threaded = true);

}  // namespace cruscotto
