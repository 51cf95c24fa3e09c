/*
 * Recolours the scene in a single pass, on the first update that finds look.hud set. The pass
 * tests each object for what it carries, so one object can match several rules, and then reaches
 * the frames by name. Nothing here restores the earlier colours.
 */
#include "core/hud_look.hpp"

#include "core/button_events.hpp"
#include "core/change_material_texure.hpp"
#include "displays/digit_controller.hpp"
#include "engine/scene.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void HudLook::describe(Fields& f) {
    f("hudColor", hudColor);
    f("applied", applied);
}

void HudLook::update() {
    if (applied || !services().config().look.hud) return;
    // Set before the pass, so a pass that throws is not tried again.
    applied = true;
    apply();
}

void HudLook::apply() {
    Scene& s = scene();
    Resources& resources = services().resources();
    for (SceneObject* o : s.objects()) {
        if (Renderer* r = o->renderer(); r && !r->material.unlit && !r->material.transparent) {
            const TextureRef& face = r->material.mainTexture;
            // A face named "dial" looks for "dial_hud"; without one it keeps its picture and
            // colour, and only a surface with no picture turns black.
            TextureRef hud = face ? resources.loadTexture(face->name() + "_hud") : TextureRef();
            if (hud)
                r->material.mainTexture = hud;
            else if (!face)
                r->material.color = colors::black;
        }
        if (TextMesh* t = o->textMesh()) t->style.color = hudColor;
        if (UiLabel* l = o->label()) l->style.color = hudColor;
        if (InterfaceButton* b = o->button()) b->panelColor = colors::black;
        if (auto* digit = o->findComponent<DigitController>()) {
            // Unlit segments are known only by having exactly the colour c_off, so this comparison
            // has to come before c_off itself turns black.
            for (SceneObject* segment : o->children())
                if (Renderer* r = segment->renderer(); r && r->material.color == digit->c_off)
                    r->material.color = colors::black;
            digit->c_off = colors::black;
        }
        // The background's pictures, worn by the frames too, are a surface of their own.
        if (o->findComponent<ChangeMaterialTexure>())
            if (Renderer* r = o->renderer()) r->material.color = colors::black;
        if (auto* skin = o->findComponent<ButtonEvents>(); skin && skin->objectToReSkin)
            skin->objectToReSkin->setActive(false);
    }
    // Frames wearing a picture escape the rule for bare surfaces, so they are blackened by name;
    // missing numbers are skipped. A later background change assigns them only a picture, so the
    // black colour stays.
    for (int k = 0; k < 64; ++k)
        if (SceneObject* frame = s.find("Cornice_" + numbers::integer(k)))
            if (Renderer* r = frame->renderer()) r->material.color = colors::black;
}

}  // namespace cruscotto
