/*
 * Turns the display.backlight setting into a SysfsBacklight or into no object: "none" gives null,
 * "auto" is first resolved to a folder, and other text is taken as the folder itself.
 */
#include "app/backlight_source.hpp"

#include "platform/linux/sysfs_backlight.hpp"

namespace cruscotto {

std::unique_ptr<Backlight> makeBacklight(const DisplayConfig& config, Log& log,
                                         const std::string& classFolder, bool threaded) {
    if (config.backlight == "none") return nullptr;
    std::string folder = config.backlight;
    if (folder == "auto") {
        folder = SysfsBacklight::firstIn(classFolder);
        if (folder.empty()) {
            // For the caller this is the same null as "none"; the log line tells them apart.
            log.write("display.backlight: no backlight in " + classFolder +
                      ", so the brightness is not set");
            return nullptr;
        }
        log.write("display.backlight: \"auto\" took " + folder);
    }
    return std::make_unique<SysfsBacklight>(folder, log, threaded);
}

}  // namespace cruscotto
