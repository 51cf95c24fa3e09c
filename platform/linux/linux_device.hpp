#pragma once
// Device facts of the Linux runtime: the kernel from uname, the system language from the
// POSIX locale variables, and screen sleep through a hook that the windowing backend sets.
// As an emulated Android device it reports the android platform id and an Android OS text,
// so the launcher takes the package-manager road against the desktop's applications.
#include <functional>
#include <string>
#include <string_view>

#include "platform/device_info.hpp"

namespace cruscotto {

class LinuxDevice final : public DeviceInfo {
public:
    enum class Flavour { desktop, emulatedAndroid };
    // The environment as getenv gives it; tests pass their own.
    using Environment = std::function<const char*(const char*)>;

    explicit LinuxDevice(Flavour flavour = Flavour::desktop, Environment env = {});

    PlatformId platform() override;
    std::string operatingSystem() override;
    std::string systemLanguage() override;
    bool onLinuxDesktop() override { return true; }
    void setScreenSleepNever() override;

    // Called when the dashboard asks to keep the screen on. A request made before the hook
    // is set is passed on when it is set.
    void setScreenSleepHook(std::function<void()> hook);
    bool screenSleepRequested() const { return sleepNeverRequested; }

    // The two-letter language of the first locale variable that is set and not empty
    // (LC_ALL, LC_MESSAGES, LANG): "it_IT.UTF-8" gives "it"; "C", "POSIX", none or a value
    // that names no language give "en".
    static std::string languageFromLocale(std::string_view lcAll, std::string_view lcMessages,
                                          std::string_view lang);

private:
    Flavour flavour;
    Environment env;
    std::function<void()> sleepHook;
    bool sleepNeverRequested = false;
};

}  // namespace cruscotto
