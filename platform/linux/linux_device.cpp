// Device facts of the Linux runtime (see the header). The OS text is read once per call from
// uname; the language is read from the environment each time, like the locale itself.
#include "platform/linux/linux_device.hpp"

#include <sys/utsname.h>

#include <cstdlib>

namespace cruscotto {

namespace {

std::string kernelText() {
    utsname u{};
    // When uname fails, the bare system name stands in for the full text, so callers still get
    // something to show.
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

LinuxDevice::LinuxDevice(Flavour f, Environment e) : flavour(f), env(std::move(e)) {
    // Calling an empty std::function throws, so a caller that gives no environment gets getenv
    // here and systemLanguage can call env without a check.
    if (!env) env = [](const char* name) -> const char* { return std::getenv(name); };
}

PlatformId LinuxDevice::platform() {
    return flavour == Flavour::emulatedAndroid ? PlatformId::android : PlatformId::linux;
}

std::string LinuxDevice::operatingSystem() {
    if (flavour == Flavour::emulatedAndroid) return "Android (emulated on " + kernelText() + ")";
    return kernelText();
}

std::string LinuxDevice::systemLanguage() {
    auto get = [this](const char* name) -> std::string_view {
        const char* v = env(name);
        // An unset variable (null) becomes an empty view, so languageFromLocale passes over unset
        // and empty variables alike.
        return v ? std::string_view(v) : std::string_view();
    };
    return languageFromLocale(get("LC_ALL"), get("LC_MESSAGES"), get("LANG"));
}

std::string LinuxDevice::languageFromLocale(std::string_view lcAll, std::string_view lcMessages,
                                            std::string_view lang) {
    // The first variable with any text decides alone: LC_ALL "C" gives "en" even when LANG is
    // "it_IT.UTF-8".
    std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    // language[_territory][.codeset][@modifier]
    std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    // Three letters pass as well as two, so "fil_PH" gives "fil"; an empty locale fails on its
    // length.
    if (code.size() < 2 || code.size() > 3 || code == "C") return "en";
    std::string out;
    for (char c : code) {
        if (!isAsciiLetter(c)) return "en";
        // Setting bit 0x20 lowers an ASCII letter ('I' 0x49 becomes 'i' 0x69), which holds only
        // because the line above has turned away everything else.
        out += char(c | 0x20);
    }
    if (out == "posix") return "en";
    return out;
}

void LinuxDevice::setScreenSleepNever() {
    sleepNeverRequested = true;
    if (sleepHook) sleepHook();
}

void LinuxDevice::setScreenSleepHook(std::function<void()> hook) {
    sleepHook = std::move(hook);
    // The request is never cleared, so a hook that replaces an earlier one is called at once too.
    if (sleepHook && sleepNeverRequested) sleepHook();
}

}  // namespace cruscotto
