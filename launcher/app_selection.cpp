/*
 * Binds a selector cell's app and picture to the button being configured, then helps move the
 * panel out. A press only sets the controller's flags; the sliding is done by update() in the
 * frames that follow, until AppSelectorClosing is cleared.
 */
#include "launcher/app_selection.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"

namespace cruscotto {

void AppSelection::describe(Fields& f) {
    f("appPackage", appPackage);
    f("texture", texture);
}

void AppSelection::pressed() {
    DashboardController& c = DashboardController::requireInstance();
    c.ConfigureButton(appPackage, texture);
    c.AppSelectorClosing = true;
    c.AppSelectorOpenng = false;
}

void AppSelection::update() { slideOutStep(); }

// Every cell takes this step, so the panel leaves faster the more cells there are.
void AppSelection::slideOutStep() {
    DashboardController* c = DashboardController::getInstance();
    if (!c || !c->AppSelectorClosing) return;
    SceneObject& panel = scene().require("AppPlaneGui");
    float x = panel.localPosition().x;
    // The step grows on the way out, from 0.0045 at x 0 to nearly 0.009 by -4.5. Height and depth
    // are set to fixed values, not kept.
    if (x > -4.5f) {
        panel.setLocalPosition({x + (x - 4.5f) / 1000, 0.23f, 0.66f});
    } else {
        c->AppSelectorClosing = false;
    }
}

}  // namespace cruscotto
