/*
 * Turns a drag around the screen centre into two rotations: the object's own, which follows the
 * pointer smoothly, and the logo gear's, which moves in whole steps. pressed() sets the angles
 * that update() measures from, update() does the turning each frame, and released() hands the
 * gear's last angle to the DashboardController to be saved. start() has to find the gear before it
 * can be turned.
 */
#include "widgets/auto_rotate.hpp"

#include <cmath>

#include "core/face/dashboard_controller.hpp"
#include "engine/portable_math.hpp"
#include "engine/scene.hpp"
#include "platform/errors.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void AutoRotate::describe(Fields& f) {
    f("rot", rot);
    f("mouseDown", mouseDown);
    f("LogoNumber", LogoNumber);
    f("logoStep", logoStep);
    f("oldStepLogoAzimuth", oldStepLogoAzimuth);
    f("GEAR_WIDGETS", GEAR_WIDGETS);
    f("oldEventAngle", oldEventAngle);
    f("startEventAngle", startEventAngle);
}

void AutoRotate::start() { GEAR_WIDGETS = &scene().require("GEAR_LOGO_WIDGETS"); }

float AutoRotate::pointerAngle() const {
    Screen& screen = services().screen();
    const PointerPosition p = screen.pointer();
    const float cx = float(screen.width() / 2);
    const float cy = float(screen.height() / 2);
    // The factor turns radians into degrees.
    return portable::atan2(p.y - cy, p.x - cx) * 57.29578f;
}

void AutoRotate::pressed() {
    mouseDown = true;
    const float a = pointerAngle();
    // Steps are counted from the new start angle, so the step mark of the last drag must not carry
    // over.
    logoStep = 0;
    oldEventAngle = a;
    startEventAngle = a;
    log("VVV ::: OnMouseDown() angle = " + numbers::general(a));
}

void AutoRotate::released() {
    mouseDown = false;
    auto& controller = scene().require("AppGear").component<DashboardController>();
    // Handed over before SaveData(), so that the save includes the new angle.
    controller.LogoGearAngle = oldStepLogoAzimuth;
    controller.SaveData();
    log("VVV::: AutoRotate:OnMouseUp();");
}

void AutoRotate::stepLogoGear(float by, float dragAngle) {
    DashboardController::requireInstance().PlaySound(2);
    oldStepLogoAzimuth += by;
    // The drag at this step becomes the mark for the next one: a step taken at 31 degrees puts the
    // next beyond 61, or back below 1.
    logoStep = dragAngle;
    applyLogoGear();
}

void AutoRotate::applyLogoGear() {
    if (!GEAR_WIDGETS) throw MissingObject("AutoRotate: no logo gear \"GEAR_LOGO_WIDGETS\"");
    const Vec3 e = GEAR_WIDGETS->eulerAngles();
    GEAR_WIDGETS->setLocalEulerAngles({e.x, oldStepLogoAzimuth, e.z});
}

// Turns the gear without the click and without a save, unlike a drag.
void AutoRotate::setWidgetLogoAzimuth(float azimuth) {
    oldStepLogoAzimuth = azimuth;
    applyLogoGear();
}

void AutoRotate::update() {
    if (mouseDown) {
        const float a = pointerAngle();
        log("VVV ::: Update() angle = " + numbers::general(a));
        const float d = a - startEventAngle;
        if (d > logoStep + 30.0f) stepLogoGear(360.0f / LogoNumber, d);
        // After a forward step logoStep equals d, so this test cannot undo it in the same frame.
        // With LogoNumber 8 a step is 45 degrees.
        if (d < logoStep - 30.0f) stepLogoGear(-360.0f / LogoNumber, d);
        rot += a - oldEventAngle;
        oldEventAngle = a;
    } else {
        rot -= 0.5f;
    }
    // Kept in [0, 360): an angle that only grew would lose its fraction in single precision
    // after hours of spinning, and the spin would stutter.
    rot = wrap360(rot);
    const Vec3 e = object().eulerAngles();
    object().setLocalEulerAngles({e.x, rot, e.z});
}

}  // namespace cruscotto
