/*
 * Turns presses into CameraAnimator calls, choosing the action by the name of the object the
 * component sits on. pressed() sets the controller's input flags before stepping and released()
 * clears them, so a held page button keeps the carousel turning.
 */
#include "core/animate_forward.hpp"

#include "core/camera_animator.hpp"
#include "engine/scene_object.hpp"
#include "platform/errors.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {

namespace {
CameraAnimator& controller() {
    if (auto* c = CameraAnimator::getInstance()) return *c;
    throw MissingComponent("no dashboard controller registered");
}
}  // namespace

void AnimateForward::describe(Fields& f) {
    f.action("GoOn", [this] { GoOn(); });
    f.action("GoBack", [this] { GoBack(); });
}

void AnimateForward::pressed() {
    CameraAnimator& c = controller();
    c.GUI_BUTTON_DOWN = true;
    const std::string& name = object().name();
    if (name == "WidgetButton") {
        // The widget gear's next-widget step plays the click and saves by itself.
        WidgetGearEngine* gear = WidgetGearEngine::getInstance();
        if (!gear) throw MissingComponent("no widget gear registered");
        gear->NextWidget();
    } else if (name == "ForwardButton") {
        // Set before the step: while it is true Animate() plays no sound of its own, leaving the
        // one from PlaySound().
        c.centerForwardPressed = true;
        GoOn();
    } else if (name == "RewindButton") {
        c.centerForwardPressed = true;
        GoBack();
    }
}

void AnimateForward::released() {
    CameraAnimator& c = controller();
    c.centerForwardPressed = false;
    c.GUI_BUTTON_DOWN = false;
}

void AnimateForward::GoOn() {
    controller().PlaySound();
    // From pageNum 0 this gives -1 and a target angle of 315; GoBack() gives 1 and 45.
    controller().Animate(1);
}

void AnimateForward::GoBack() {
    controller().PlaySound();
    controller().Animate(-1);
}

}  // namespace cruscotto
