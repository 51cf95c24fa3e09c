#include "app/launcher_backends.hpp"

namespace cruscotto {

LauncherBackends::LauncherBackends(const AppSettings& settings, Log& log, std::string dataDir)
    : device(settings.bareDevice ? LinuxDevice::Flavour::desktop
                                 : LinuxDevice::Flavour::emulatedAndroid),
      urls(log),
      storage(std::move(dataDir)) {
    if (!settings.bareDevice) {
        packages = std::make_unique<XdgPackages>(XdgPackages::dataDirsFromEnvironment(),
                                                 XdgPackages::iconThemeFromEnvironment());
        bridge = std::make_unique<EmulatedAndroidBridge>(*packages);
    }
}

void LauncherBackends::wire(Services& services) {
    services.deviceIn = &device;
    services.bridgeIn = bridge.get();
    services.urlsOut = &urls;
    services.storageIn = &storage;
}

}  // namespace cruscotto
