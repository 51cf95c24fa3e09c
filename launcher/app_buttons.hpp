#pragma once
// The carousel's 64 app buttons, "Cylinder_0".."Cylinder_63": what each is bound to, and
// binding an app to one.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/face/my_package_info.hpp"

namespace cruscotto {

class Scene;
class SceneObject;

inline constexpr int appButtonCount = 64;
using AppButtonPackages = std::array<std::string, appButtonCount>;

// "Cylinder_" followed by k (0 <= k < appButtonCount).
const std::string& appButtonName(int k);
// k for the name of app button k; none for any other name.
std::optional<int> appButtonIndex(std::string_view name);
// Each button's package; "" where the scene has no such button. A button object without its
// AppLauncher throws.
AppButtonPackages appButtonPackages(const Scene& scene);
// Shows icon on the button and binds it to the app: its AppLauncher's AppName, AppPackageName
// and index.
void bindAppButton(SceneObject& button, const TextureRef& icon, const std::string& name,
                   const std::string& package, int index);
// Binds each button whose stored package is in the catalogue to the first such entry; the
// others, and buttons the scene lacks, are left as they are.
void bindStoredAppButtons(Scene& scene, const std::vector<MyPackageInfo>& apps,
                          const AppButtonPackages& stored);

}  // namespace cruscotto
