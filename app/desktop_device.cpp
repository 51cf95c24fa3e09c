/*
 * Owns the desktop's device backends and lends them to the launcher's services as plain pointers,
 * so the DesktopDevice must outlive whatever uses them. Unless the bare-device setting is on, the
 * constructor also builds the package list, the bridge over it and the icon decoder; otherwise
 * those three stay null.
 */
#include "app/desktop_device.hpp"

#include "launcher/app_catalogue.hpp"

namespace cruscotto {

DesktopDevice::DesktopDevice(const AppConfig& config, Log& log, std::string dataDir)
    : device(config.bareDevice ? LinuxDevice::Flavour::desktop
                               : LinuxDevice::Flavour::emulatedAndroid),
      urls(log),
      storage(std::move(dataDir)) {
    if (!config.bareDevice) {
        packages = std::make_unique<XdgPackages>(XdgPackages::dataDirsFromEnvironment(),
                                                 XdgPackages::iconThemeFromEnvironment());
        packages->scanAhead();
        bridge = std::make_unique<EmulatedAndroidBridge>(*packages);
        // An icon that fails to decode when first shown gets the tile of an app without one.
        icons = std::make_unique<XdgIconDecoder>(
            [this](const std::string& texture) {
                std::optional<std::vector<std::uint8_t>> tile;
                if (texture.rfind(appIconPrefix, 0) == 0)
                    tile = packages->generatedIcon(texture.substr(appIconPrefix.size()));
                return tile;
            },
            &log);
    }
}

void DesktopDevice::wire(Services& services) {
    services.deviceIn = &device;
    services.bridgeIn = bridge.get();
    services.urlsOut = &urls;
    services.storageIn = &storage;
    services.categoriesIn = packages.get();
    // With a bare device the decoder the caller put in imagesIn stays, so it must be set before
    // wire().
    if (icons) services.imagesIn = icons.get();
}

}  // namespace cruscotto
