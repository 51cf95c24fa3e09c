/*
 * Runs the skin and night-mode buttons. start() hooks both clicks, loads the numbered pictures and
 * keeps the renderer with its first texture. Skin clicks and restored indexes then both end in
 * showSkin(), which settles the index really shown; only a click saves it.
 */
#include "core/button_events.hpp"

#include <fmt/format.h>

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "platform/errors.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

InterfaceButton& buttonOf(SceneObject* o, const char* field) {
    if (!o) throw MissingObject(fmt::format("ButtonEvents: {} not set", field));
    if (!o->button())
        throw MissingComponent(
            fmt::format("ButtonEvents: {} \"{}\" is no interface button", field, o->name()));
    return *o->button();
}
}  // namespace

void ButtonEvents::describe(Fields& f) {
    f("ButtonSkin", ButtonSkin);
    f("ButtonNightMode", ButtonNightMode);
    f("objectToReSkin", objectToReSkin);
    f("nightMode", nightMode);
    f("NightLight", NightLight);
    f("MaxSkin", MaxSkin);
    f("textures", textures);
    f("resourcesPrefix", resourcesPrefix);
    f("textIndex", textIndex);
    f.action("OnPointerDown", [this] { OnPointerDown(); });
    f.action("OnPointerUp", [this] { OnPointerUp(); });
}

void ButtonEvents::start() {
    buttonOf(ButtonSkin, "ButtonSkin").addClickHandler([this] { ButtonClicked(2); });
    buttonOf(ButtonNightMode, "ButtonNightMode").addClickHandler([this] { ButtonClicked(1); });
    // Names count from 1 while indexes count from 0, and a picture that fails to load leaves no
    // gap: if number 3 fails, number 4 lands at index 2.
    for (int n = 1; n <= MaxSkin; ++n) {
        if (TextureRef t =
                services().resources().loadTexture(resourcesPrefix + numbers::integer(n)))
            textures.push_back(std::move(t));
        else
            log("VVV::: FAILED  Loaded Texture : " + numbers::integer(n));
    }
    if (!objectToReSkin) throw MissingObject("ButtonEvents: objectToReSkin not set");
    // showSkin() throws while this is null, so start() must get this far before a skin is
    // restored.
    thisRend = &objectToReSkin->requireRenderer();
    // Read before any skin is applied, since it is the fallback when no picture loaded.
    sceneTexture = thisRend->texture("_MainTex");
}

void ButtonEvents::showSkin(int index) {
    if (!thisRend) throw MissingComponent("ButtonEvents: no renderer to skin");
    if (index >= 0 && index < int(textures.size())) {
        textIndex = index;
        thisRend->setTexture("_MainTex", textures[size_t(index)]);
        return;
    }
    log(fmt::format("VVV::: ButtonEvents: no skin picture for index {}, showing skin 0",
                    numbers::integer(index)));
    textIndex = 0;
    thisRend->setTexture("_MainTex", textures.empty() ? sceneTexture : textures.front());
}

void ButtonEvents::setSkinID(int skinIdx) { showSkin(skinIdx); }

void ButtonEvents::ButtonClicked(int buttonNo) {
    if (buttonNo == 2) {
        DashboardController& c = DashboardController::requireInstance();
        c.PlaySound();
        // Wraps by MaxSkin, not by the pictures loaded: with 11, index 10 goes to 0. With only 9
        // loaded, index 8 goes to 9, which showSkin() turns into 0. The test avoids a remainder by
        // zero.
        showSkin(MaxSkin > 0 ? (textIndex + 1) % MaxSkin : 0);
        // Copied after showSkin(), so a fallback to 0 is what gets saved.
        c.skinID = textIndex;
        c.SaveData();
    } else if (buttonNo == 1) {
        DashboardController::requireInstance().PlaySound();
        nightMode = !nightMode;
        log(std::string("nightMode =") + (nightMode ? "True" : "False"));
        scene().ambientLight = nightMode ? colors::white : colors::black;
        if (!NightLight) throw MissingObject("ButtonEvents: NightLight not set");
        NightLight->setActive(!nightMode);
    }
}

void ButtonEvents::OnPointerDown() {
    // centerForwardPressed stays the page buttons' own: set here, hold-to-repeat would step
    // the carousel by itself whenever it rests on its target.
    pointerDown = true;
    DashboardController::requireInstance().GUI_BUTTON_DOWN = true;
}

void ButtonEvents::OnPointerUp() {
    pointerDown = false;
    DashboardController::requireInstance().GUI_BUTTON_DOWN = false;
}

}  // namespace cruscotto
