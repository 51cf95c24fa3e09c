/*
 * Compares the button being configured and its package with the pair last shown, and rewrites the
 * line only when one of them has changed. The name is the catalogue's label for a bound app, else
 * the button's number; with neither, the line is blank.
 */
#include "launcher/app_selector_title.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "launcher/app_buttons.hpp"
#include "launcher/app_catalogue.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/desktop_promotion.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void AppSelectorTitle::update() {
    DashboardController* c = DashboardController::getInstance();
    const SceneObject* button = c ? c->ButtontoConfigure : nullptr;
    const AppLauncher* launcher = button ? button->findComponent<AppLauncher>() : nullptr;
    const std::string package = launcher ? launcher->AppPackageName : "";
    // Without shown, a first frame with no button would match the initial null and empty values
    // and leave the text unwritten.
    if (shown && button == shownButton && package == shownPackage) return;
    shown = true;
    shownButton = button;
    shownPackage = package;
    // A promotion or a store link is not the button's own app.
    const bool bound = !package.empty() && !package.starts_with(desktopPromotion) &&
                       package.find("market://") == std::string::npos;
    std::string name = bound ? catalogueLabelOf(c->installedApps, package) : "";
    // Also reached by a bound package for which the catalogue gives no label. Index 4 reads
    // "Button 5".
    if (name.empty() && button)
        if (auto k = appButtonIndex(button->name())) name = "Button " + numbers::integer(*k + 1);
    setFittedText(object().requireTextMesh(), name.empty() ? "" : lead + name, true);
}

}  // namespace cruscotto
