#pragma once
// Device facts, pointer and screen of the headless runtime, all set by the script.
#include "platform/device_info.hpp"
#include "platform/screen.hpp"

namespace cruscotto {

class ScriptedDevice final : public DeviceInfo, public Screen {
public:
    PlatformId platformId = PlatformId::linux;
    std::string osText = "Linux 6.1 Debian 12";
    std::string language = "en";
    // The runner's devices keep Android's ways whatever their platform; tests set this to try a
    // Linux desktop's.
    bool linuxDesktop = false;
    bool screenSleepNever = false;
    PointerPosition pointerAt{640, 360};
    int screenWidth = 1280, screenHeight = 720;

    // The platform identifier and the matching operating-system text.
    void setPlatform(PlatformId id);

    PlatformId platform() override { return platformId; }
    std::string operatingSystem() override { return osText; }
    std::string systemLanguage() override { return language; }
    bool onLinuxDesktop() override { return linuxDesktop; }
    void setScreenSleepNever() override { screenSleepNever = true; }
    PointerPosition pointer() override { return pointerAt; }
    int width() override { return screenWidth; }
    int height() override { return screenHeight; }
};

}  // namespace cruscotto
