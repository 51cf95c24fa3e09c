#pragma once
// The backlight the config names: a sysfs folder, the first one of the machine ("auto"), or none.
#include <memory>
#include <string>

#include "platform/app_config.hpp"
#include "platform/backlight.hpp"
#include "platform/log.hpp"

namespace cruscotto {

// None for "none", and for "auto" on a machine without a backlight (said on log). classFolder is
// where "auto" looks; threaded false carries each request out at once (tests).
std::unique_ptr<Backlight> makeBacklight(const DisplayConfig& config, Log& log,
                                         const std::string& classFolder = "/sys/class/backlight",
                                         bool threaded = true);

}  // namespace cruscotto
