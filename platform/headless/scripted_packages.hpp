#pragma once
// The headless package manager: apps from the runner's apps file (one per line, tab-separated:
// package, label, PNG icon path or "-", then flags label-throws, icon-throws, no-launch-intent,
// launch-throws). Launches become "launch: PACKAGE" events. No process is ever started.
#include <string>
#include <vector>

#include "platform/app_categories.hpp"
#include "platform/emulated/package_source.hpp"
#include "platform/headless/event_log.hpp"

namespace cruscotto {

struct ScriptedApp {
    std::string package;
    std::string label;
    std::string iconPath;  // empty: no icon
    bool labelThrows = false;
    bool iconThrows = false;
    bool noLaunchIntent = false;
    // The package manager throws when asked for the launch intent.
    bool launchThrows = false;
    // Desktop categories, for tests of a Linux desktop; the apps file sets none.
    std::vector<std::string> categories{};
};

class ScriptedPackages final : public PackageSource, public AppCategories {
public:
    explicit ScriptedPackages(EventLog& events) : events_(events) {}

    // Replaces the apps with those of the file; relative icon paths are taken from the file's
    // folder. False, with the line named in error, for a malformed file (the apps stay as they
    // were).
    bool loadFile(const std::string& path, std::string& error);

    std::vector<ScriptedApp> apps;

    std::vector<EmulatedPackage> installedPackages() override;
    std::optional<std::string> label(const EmulatedPackage& p) override;
    std::optional<std::vector<std::uint8_t>> icon(const EmulatedPackage& p) override;
    bool hasLaunchIntent(const std::string& packageName) override;
    void launch(const std::string& packageName) override;
    std::vector<std::string> categoriesOf(const std::string& packageName) override;

private:
    const ScriptedApp* find(const std::string& package) const;
    EventLog& events_;
};

}  // namespace cruscotto
