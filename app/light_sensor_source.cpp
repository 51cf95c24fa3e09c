/*
 * Turns the configured light sensor setting into a sensor object or null, so callers must handle
 * null. The word "auto" is replaced by the first folder found, and other text is used as the
 * folder itself.
 */
#include "app/light_sensor_source.hpp"

#include "platform/iio/iio_light_sensor.hpp"

namespace cruscotto {

std::unique_ptr<LightSensor> makeLightSensor(const DisplayConfig& config, Log& log,
                                             const std::string& busFolder, bool threaded) {
    if (config.lightSensor == "none") return nullptr;
    std::string folder = config.lightSensor;
    if (folder == "auto") {
        folder = IioLightSensor::firstIn(busFolder);
        if (folder.empty()) {
            log.write("display.light_sensor: no light sensor in " + busFolder +
                      ", so the brightness follows the night look alone");
            return nullptr;
        }
        // Logged because the config alone does not show which folder was chosen.
        log.write("display.light_sensor: \"auto\" took " + folder);
    }
    return std::make_unique<IioLightSensor>(folder, log, threaded);
}

}  // namespace cruscotto
