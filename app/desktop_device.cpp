#include "app/desktop_device.hpp"

namespace cruscotto {

DesktopDevice::DesktopDevice(const AppConfig& config, Log& log, std::string dataDir)
    : device(config.bareDevice ? LinuxDevice::Flavour::desktop
                               : LinuxDevice::Flavour::emulatedAndroid),
      urls(log),
      storage(std::move(dataDir)) {
    if (!config.bareDevice) {
        packages = std::make_unique<XdgPackages>(XdgPackages::dataDirsFromEnvironment(),
                                                 XdgPackages::iconThemeFromEnvironment());
        bridge = std::make_unique<EmulatedAndroidBridge>(*packages);
    }
}

void DesktopDevice::wire(Services& services) {
    services.deviceIn = &device;
    services.bridgeIn = bridge.get();
    services.urlsOut = &urls;
    services.storageIn = &storage;
    services.categoriesIn = packages.get();
}

}  // namespace cruscotto
