#pragma once
// What an emulated Android device's package manager is made of: the installed packages, their
// labels and icons, and starting one. The headless runner scripts it; the desktop serves it from
// its installed applications.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cruscotto {

struct EmulatedPackage {
    std::string packageName;
    std::string versionName;
    std::int32_t versionCode = 0;
    std::int64_t firstInstallTime = 0;  // milliseconds since 1970, as Android gives them
    std::int64_t lastUpdateTime = 0;
};

class PackageSource {
public:
    virtual ~PackageSource() = default;
    // The packages as they stand now; each call may look again.
    virtual std::vector<EmulatedPackage> installedPackages() = 0;
    // These may throw JavaException, which reaches the caller as thrown on the Java side.
    virtual std::optional<std::string> label(const EmulatedPackage& p) = 0;
    // Encoded image bytes (PNG), or none.
    virtual std::optional<std::vector<std::uint8_t>> icon(const EmulatedPackage& p) = 0;
    // Whether the package has something to start.
    virtual bool hasLaunchIntent(const std::string& packageName) = 0;
    virtual void launch(const std::string& packageName) = 0;
};

}  // namespace cruscotto
