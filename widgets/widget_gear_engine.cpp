/*
 * Keeps a ring of widgets and turns the gear to the chosen one. NextWidget() and
 * setActualAzimuth() only choose the index and the target angle WidgetAzimuth; update() then moves
 * actualAzimuth towards it frame by frame and writes the rotation. NextWidget() also activates the
 * widget and saves its index through the DashboardController. maxWidget must be above zero, as the
 * angles and indexes are divided by it.
 */
#include "widgets/widget_gear_engine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "platform/errors.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void WidgetGearEngine::describe(Fields& f) {
    f("actualWidgetIndex", actualWidgetIndex);
    f("maxWidget", maxWidget);
    f("WidgetArray", WidgetArray);
    f("YpositionStable", YpositionStable);
    f("YpositionRotating", YpositionRotating);
    f("actualAzimuth", actualAzimuth);
    f("WidgetAzimuth", WidgetAzimuth);
    f.action("NextWidget", [this] { NextWidget(); });
}

void WidgetGearEngine::start() { registerInstance(*this); }

float WidgetGearEngine::azimuthOf(int index) const {
    if (maxWidget <= 0)
        throw IndexOutOfRange(fmt::format("WidgetGearEngine: maxWidget is {}", maxWidget));
    // With maxWidget 8, index 3 gives 135 degrees. A negative index gives a negative angle: -1
    // gives -45.
    return std::fmod(360.0f / float(maxWidget) * float(index), 360.0f);
}

void WidgetGearEngine::setLocalZ(float z) {
    Vec3 p = object().localPosition();
    p.z = z;
    object().setLocalPosition(p);
}

void WidgetGearEngine::NextWidget() {
    DashboardController& sounds = DashboardController::requireInstance();
    // Tested before the sound and the lift, so a bad count leaves the gear as it was.
    if (maxWidget <= 0)
        throw IndexOutOfRange(fmt::format("WidgetGearEngine: maxWidget is {}", maxWidget));
    sounds.PlaySound();
    setLocalZ(YpositionRotating);
    // A negative index (restored from a hand-edited file) goes on to the widget its angle
    // shows instead of running off the front of WidgetArray.
    actualWidgetIndex = ((actualWidgetIndex + 1) % maxWidget + maxWidget) % maxWidget;
    // The index is already below maxWidget here; this catches a WidgetArray with fewer entries
    // than that.
    if (actualWidgetIndex < 0 || actualWidgetIndex >= int(WidgetArray.size()))
        throw IndexOutOfRange(fmt::format("WidgetGearEngine: no widget {} in WidgetArray ({})",
                                          actualWidgetIndex, WidgetArray.size()));
    SceneObject* widget = WidgetArray[size_t(actualWidgetIndex)];
    if (!widget)
        throw MissingObject(fmt::format("WidgetGearEngine: widget {} not set", actualWidgetIndex));
    // Activated before the gear starts to turn, so the widget is already active as it comes round.
    widget->setActive(true);
    log("actualWidgetIndex = " + numbers::integer(actualWidgetIndex));
    WidgetAzimuth = azimuthOf(actualWidgetIndex);
    auto& controller = scene().require("AppGear").component<DashboardController>();
    controller.widgetGearIndex = actualWidgetIndex;
    controller.SaveData();
    log("VVV ::: WidgetGearEngine mainclass.widgetGearAngle = " +
        numbers::integer(controller.widgetGearIndex));
}

void WidgetGearEngine::setActualAzimuth(int WidgetIndex) {
    if (maxWidget <= 0)
        throw IndexOutOfRange(fmt::format("WidgetGearEngine: maxWidget is {}", maxWidget));
    // The remainder keeps its sign: with maxWidget 8, -3 stays -3 and aims at -135 degrees, the
    // same direction as widget 5, and NextWidget() goes on to 6.
    actualWidgetIndex = WidgetIndex % maxWidget;
    WidgetAzimuth = azimuthOf(actualWidgetIndex);
}

void WidgetGearEngine::update() {
    // The resting height is set first; a frame that still turns the gear replaces it with the
    // lifted one at the end.
    setLocalZ(YpositionStable);
    float a = actualAzimuth;
    float w = WidgetAzimuth;
    // Close enough counts as arrived, since steps that shrink with the distance would go on for
    // long.
    if (w - 0.1f < a && a < w + 0.1f) return;
    // Take the shorter way round; the target keeps the shifted value until the next widget.
    if (a > w + 180.0f) WidgetAzimuth = w = w + 360.0f;
    // Also brings a shifted target back: once the angle has passed 360 and restarted near 0, a
    // target of 405 becomes 45.
    if (a < w - 180.0f) WidgetAzimuth = w = w - 360.0f;
    // A quarter of the remaining way per frame, at most 2 degrees: 45 to go moves 2, 4 to go moves
    // 1.
    const float step = std::clamp((w - a) * 0.25f, -2.0f, 2.0f);
    a = std::fmod(a + step, 360.0f);
    actualAzimuth = a;
    object().setLocalEulerAngles({a - 90.0f, 90.0f, -90.0f});
    setLocalZ(YpositionRotating);
}

}  // namespace cruscotto
