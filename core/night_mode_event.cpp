/*
 * Both the press release and setNightMode end in showNightMode, which derives the whole look from
 * nightMode.
 */
#include "core/night_mode_event.hpp"

#include "engine/scene.hpp"
#include "platform/errors.hpp"

namespace cruscotto {

void NightModeEvent::describe(Fields& f) {
    f("nightMode", nightMode);
    f("NightLight", NightLight);
}

void NightModeEvent::released() {
    nightMode = !nightMode;
    log(std::string("nightMode =") + (nightMode ? "True" : "False"));
    showNightMode();
}

void NightModeEvent::setNightMode(bool on) {
    nightMode = on;
    showNightMode();
}

// The ambient light is set before the check, so a MissingObject leaves it already switched, along
// with nightMode.
void NightModeEvent::showNightMode() {
    scene().ambientLight = nightMode ? colors::black : colors::white;
    if (!NightLight) throw MissingObject("NightModeEvent: NightLight not set");
    NightLight->setActive(nightMode);
}

}  // namespace cruscotto
