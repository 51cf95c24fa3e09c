/*
 * Turns a press on a page button into a carousel step or a widget change, chosen by the object's
 * name. The press and release also drive two flags on the shared DashboardController.
 */
#include "core/animate_forward.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene_object.hpp"
#include "platform/errors.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {

void AnimateForward::describe(Fields& f) {
    f.action("GoOn", [this] { GoOn(); });
    f.action("GoBack", [this] { GoBack(); });
}

void AnimateForward::pressed() {
    DashboardController& c = DashboardController::requireInstance();
    c.GUI_BUTTON_DOWN = true;
    const std::string& name = object().name();
    if (name == "WidgetButton") {
        // The widget gear's next-widget step plays the click and saves by itself.
        WidgetGearEngine::requireInstance().NextWidget();
    } else if (name == "ForwardButton") {
        // Set before GoOn(), because CameraAnimator::Animate() plays its own sound only while this
        // is false. Until released() clears it, each arrival at the target angle starts another
        // step.
        c.centerForwardPressed = true;
        GoOn();
    } else if (name == "RewindButton") {
        c.centerForwardPressed = true;
        GoBack();
    }
}

void AnimateForward::released() {
    DashboardController& c = DashboardController::requireInstance();
    c.centerForwardPressed = false;
    c.GUI_BUTTON_DOWN = false;
}

void AnimateForward::GoOn() {
    DashboardController& c = DashboardController::requireInstance();
    c.PlaySound();
    c.Animate(1);
}

void AnimateForward::GoBack() {
    DashboardController& c = DashboardController::requireInstance();
    c.PlaySound();
    c.Animate(-1);
}

}  // namespace cruscotto
