#pragma once
// Facts about the device the dashboard runs on.
#include <string>

namespace cruscotto {

enum class PlatformId { android, linux };

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual PlatformId platform() = 0;
    // The operating-system description text ("Android OS 14 / API-34", "Linux 6.1 Debian 12").
    virtual std::string operatingSystem() = 0;
    // The system language as a two-letter code: "it", "en", "de", ...
    virtual std::string systemLanguage() = 0;
    // A Linux desktop or car PC, also where it stands in for an Android device: its apps are the
    // desktop's own and start in place, there is no app store to send anyone to, and the app
    // selector can be closed without choosing. Otherwise the launcher keeps Android's ways.
    virtual bool onLinuxDesktop() = 0;
    // Keep the screen from going to sleep while the dashboard is in front.
    virtual void setScreenSleepNever() = 0;
};

}  // namespace cruscotto
