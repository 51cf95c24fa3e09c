/*
 * Keeps the text under an app button showing the label of the app it starts. Each frame only
 * compares packages; the catalogue search and text fitting run on the first frame and after a
 * change.
 */
#include "launcher/app_button_caption.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "launcher/app_catalogue.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/desktop_promotion.hpp"
#include "platform/services.hpp"

namespace cruscotto {

// The frame's check, apart from the rare work so that it stays a few instructions.
void AppButtonCaption::update() {
    if (!button && !parent) parent = object().parent();
    SceneObject* b = button ? button : parent;
    // The null test matters because launcherOf starts null too: two equal nulls would skip
    // findLauncher and its throw, leaving launcher null below.
    if (b != launcherOf || !b) findLauncher(b);
    if (shown && launcher->AppPackageName == shownFor) return;
    show();
}

void AppButtonCaption::findLauncher(SceneObject* b) {
    if (!b) throw MissingObject("AppButtonCaption on \"" + object().name() + "\": no button");
    launcher = &b->component<AppLauncher>();
    launcherOf = b;
}

void AppButtonCaption::show() {
    shownFor = launcher->AppPackageName;
    shown = true;
    DashboardController* c = DashboardController::getInstance();
    const std::string name = c ? catalogueLabelOf(c->installedApps, packageToStart(shownFor)) : "";
    setFittedText(object().requireTextMesh(), name, services().device().onLinuxDesktop());
}

}  // namespace cruscotto
