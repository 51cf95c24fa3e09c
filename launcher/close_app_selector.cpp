/*
 * Sets the panel on its way out and keeps the backdrop in step with it. closeAppSelector moves
 * nothing itself: the selector's cells see AppSelectorClosing and do the sliding.
 */
#include "launcher/close_app_selector.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void closeAppSelector(DashboardController& c) {
    c.AppSelectorClosing = true;
    c.AppSelectorOpenng = false;
    c.PlaySound(2);
}

void CloseAppSelector::start() {
    // On the desktop the backdrop is left to update(), which sets it from the panel's state.
    if (services().device().onLinuxDesktop()) return;
    if (backdrop) backdrop->setActive(false);
    object().setActive(false);
}

void CloseAppSelector::update() {
    DashboardController* c = DashboardController::getInstance();
    if (!backdrop || !c) return;
    // In, or on its way in; the parked place is local x -4.5 or less.
    const bool panelIn =
        c->AppSelectorOpenng ||
        (!c->AppSelectorClosing && scene().require("AppPlaneGui").localPosition().x > -4.5f);
    // panelIn turns false as soon as closing begins, so the backdrop goes at the press, not when
    // the panel is parked.
    if (backdrop->activeSelf() != panelIn) backdrop->setActive(panelIn);
}

void CloseAppSelector::pressed() { closeAppSelector(DashboardController::requireInstance()); }

}  // namespace cruscotto
