#include "launcher/app_button_caption.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "launcher/app_catalogue.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/desktop_promotion.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void AppButtonCaption::update() {
    SceneObject* b = button ? button : object().parent();
    if (!b) throw MissingObject("AppButtonCaption on \"" + object().name() + "\": no button");
    if (b != launcherOf) {
        launcher = &b->component<AppLauncher>();
        launcherOf = b;
    }
    if (shown && launcher->AppPackageName == shownFor) return;
    shownFor = launcher->AppPackageName;
    shown = true;
    DashboardController* c = DashboardController::getInstance();
    const std::string name = c ? catalogueLabelOf(c->installedApps, packageToStart(shownFor)) : "";
    setFittedText(object().requireTextMesh(), name, services().device().onLinuxDesktop());
}

}  // namespace cruscotto
