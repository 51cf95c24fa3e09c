#pragma once
// What the desktop runtime gives the launcher: the device (an emulated Android device whose
// package manager is the desktop's applications, or, with the bare-device setting, a plain Linux
// device without one), the Android bridge over it, URLs through the desktop's default handlers,
// and the persistent data directory with atomic saves, flushed to the device off the frame.
#include <memory>
#include <string>

#include "platform/app_config.hpp"
#include "platform/emulated/emulated_android_bridge.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/linux/linux_device.hpp"
#include "platform/services.hpp"
#include "platform/xdg/xdg_icon_decoder.hpp"
#include "platform/xdg/xdg_packages.hpp"
#include "platform/xdg/xdg_url_opener.hpp"

namespace cruscotto {

class DesktopDevice {
public:
    DesktopDevice(const AppConfig& config, Log& log, std::string dataDir);
    // Points the device, bridge, URL and storage services at these backends, and the image
    // decoder at the one for the desktop's icons when there is a package manager.
    void wire(Services& services);

    LinuxDevice device;
    std::unique_ptr<XdgPackages> packages;
    std::unique_ptr<EmulatedAndroidBridge> bridge;
    std::unique_ptr<XdgIconDecoder> icons;
    XdgUrlOpener urls;
    FileStorage storage;
};

}  // namespace cruscotto
