/*
 * Names the app buttons, reads which package each is bound to, and binds catalogue entries to
 * them. The array from appButtonPackages is ordered by button number, the same layout
 * bindStoredAppButtons takes to bind them again from a catalogue. Both reach a button through its
 * appButtonName.
 */
#include "launcher/app_buttons.hpp"

#include "engine/scene.hpp"
#include "launcher/app_catalogue.hpp"
#include "launcher/app_launcher.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

// The names are built on the first call and kept until the program ends, so the reference stays
// valid; k is not range-checked here.
const std::string& appButtonName(int k) {
    static const auto names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < appButtonCount; ++i) n.push_back("Cylinder_" + numbers::integer(i));
        return n;
    }();
    return names[size_t(k)];
}

std::optional<int> appButtonIndex(std::string_view name) {
    for (int k = 0; k < appButtonCount; ++k)
        if (appButtonName(k) == name) return k;
    return std::nullopt;
}

AppButtonPackages appButtonPackages(const Scene& scene) {
    AppButtonPackages packages;
    for (int k = 0; k < appButtonCount; ++k)
        if (SceneObject* button = scene.find(appButtonName(k)))
            packages[size_t(k)] = button->component<AppLauncher>().AppPackageName;
    return packages;
}

void bindAppButton(SceneObject& button, const TextureRef& icon, const std::string& name,
                   const std::string& package, int index) {
    button.requireRenderer().material.mainTexture = icon;
    AppLauncher& launcher = button.component<AppLauncher>();
    launcher.AppName = name;
    launcher.AppPackageName = package;
    launcher.index = index;
}

void bindStoredAppButtons(Scene& scene, const std::vector<MyPackageInfo>& apps,
                          const AppButtonPackages& stored) {
    for (int k = 0; k < appButtonCount; ++k) {
        const std::string& package = stored[size_t(k)];
        // Nothing is stored for this button, and searching for "" could match a catalogue entry
        // whose own package name read as empty.
        if (package.empty()) continue;
        SceneObject* button = scene.find(appButtonName(k));
        if (!button) continue;
        if (const auto e = catalogueIndexOf(apps, package))
            bindAppButton(*button, apps[*e].icon, apps[*e].AppLabel, package, int(*e));
    }
}

}  // namespace cruscotto
