/*
 * Wires a DesktopDevice into an empty Services with bareDevice off, then on, and checks what each
 * gives: an emulated Android with bridgeIn set, or Linux with bridgeIn null. The data folder's
 * path comes through unchanged in both.
 */
#include "app/desktop_device.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

struct Silent final : Log {
    void line(LogLevel, std::string_view) override {}
};

TEST(DesktopDevice, TheBareDeviceSwitchChoosesBetweenTheEmulatedAndroidAndAPlainLinux) {
    Silent log;
    for (bool bare : {false, true}) {
        AppConfig config;
        config.bareDevice = bare;
        DesktopDevice backends(config, log, "/nonexistent/data");
        Services services;
        backends.wire(services);
        EXPECT_EQ(services.device().platform(), bare ? PlatformId::linux : PlatformId::android);
        // Both sides are booleans, so the name must contain "Android" when bare is false and must
        // not when it is true.
        EXPECT_EQ(services.device().operatingSystem().find("Android") != std::string::npos, !bare);
        EXPECT_EQ(services.bridgeIn != nullptr, !bare);
        EXPECT_EQ(services.storage().dataDirectory(), "/nonexistent/data");
    }
}

}  // namespace
}  // namespace cruscotto
