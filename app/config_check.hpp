#pragma once
// `cruscotto --check-config`: the config as the program would use it, every key of the one key
// table on a line of its own, so a car PC's setup can be checked before it is started.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/install_layout.hpp"

namespace cruscotto {

struct ConfigCheck {
    Config used;                  // the loaded config with the command line's overrides
    std::string source;           // the file read; empty when none was
    AssetsLookup assets;          // where the assets folder was looked for
    std::set<std::string> named;  // the keys the file names
    // The machine's backlight folders, in name order (display.backlight = "auto" takes the first).
    std::vector<std::string> backlights = {};
    std::string backlightClass = "/sys/class/backlight";  // where they were looked for
    // Its light sensors, likewise (display.light_sensor = "auto" takes the first).
    std::vector<std::string> lightSensors = {};
    std::string lightSensorBus = "/sys/bus/iio/devices";
};

// Writes "name = value  # origin" for every key: origin is "from VARIABLE" when the key's
// environment variable is set, "set" when the file names it (whatever its value) or the value is
// not the built-in one (the command line), else "default"; "; unused with CHOICE" follows for a
// key the chosen provider or source does not use. Secrets are masked, control characters escaped.
// Then a line naming every backlight of the machine, and one naming every light sensor. The exit
// status: 0, or 2 (with the key named on err) when no assets folder was found, since the program
// could not start.
int checkConfig(const ConfigCheck& check, const std::vector<ConfigKey>& keys,
                const Environment& env, const std::string& executable, std::ostream& out,
                std::ostream& err);

}  // namespace cruscotto
