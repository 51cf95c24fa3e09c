#include "launcher/app_button_caption.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/desktop_promotion.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void AppButtonCaption::update() {
    SceneObject* b = button ? button : object().parent();
    if (!b) throw MissingObject("AppButtonCaption on \"" + object().name() + "\": no button");
    const AppLauncher& launcher = b->component<AppLauncher>();
    if (shown && launcher.AppPackageName == shownFor) return;
    shownFor = launcher.AppPackageName;
    shown = true;
    std::string name;
    DashboardController* c = DashboardController::getInstance();
    if (c && c->installedApps) {
        const std::string package = packageToStart(shownFor);
        for (const MyPackageInfo& app : *c->installedApps)
            if (app.packageName == package) {
                name = app.AppLabel;
                break;
            }
    }
    setFittedText(object().requireTextMesh(), name, services().device().onLinuxDesktop());
}

}  // namespace cruscotto
