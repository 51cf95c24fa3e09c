/*
 * Fills a list of background pictures at start, then on each release steps an index and puts that
 * picture on the object's own renderer and on the frames found by name. start() has to run before
 * released(), which relies on the list and the renderer it sets up. A release while the shared
 * GUI_BUTTON_DOWN flag is set changes nothing.
 */
#include "core/change_material_texure.hpp"

#include <fmt/format.h>

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "platform/errors.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {
constexpr int backgroundCount = 9;
constexpr int frameObjects = 64;
}  // namespace

void ChangeMaterialTexure::describe(Fields& f) {
    f("textures", textures);
    f("textIndex", textIndex);
}

void ChangeMaterialTexure::start() {
    for (int n = 1; n <= backgroundCount; ++n) {
        // A picture that fails to load leaves no gap: without Background3, index 2 holds
        // Background4 and the last index is 7.
        if (TextureRef t = services().resources().loadTexture("Background" + numbers::integer(n)))
            textures.push_back(std::move(t));
        else
            log("VVV::: FAILED  Loaded Texture : " + numbers::integer(n));
    }
    thisRend = &object().requireRenderer();
}

void ChangeMaterialTexure::released() {
    if (DashboardController::requireInstance().GUI_BUTTON_DOWN) return;
    if (!thisRend) throw MissingComponent("ChangeMaterialTexure: no renderer");
    // The step comes before the showing, so from 0 the first release shows index 1, and 8 wraps to
    // 0.
    textIndex = (textIndex + 1) % backgroundCount;
    // With pictures missing the list is shorter than nine: go round what there is.
    if (textIndex < 0 || textIndex >= int(textures.size())) {
        if (textures.empty()) return;
        log(
            fmt::format("VVV::: ChangeMaterialTexure: no background picture for index {}, "
                        "showing the first",
                        numbers::integer(textIndex)));
        textIndex = 0;
    }
    const TextureRef& t = textures[size_t(textIndex)];
    thisRend->setTexture("_MainTex", t);
    for (int k = 0; k < frameObjects; ++k)
        if (SceneObject* frame = scene().find("Cornice_" + numbers::integer(k)))
            if (Renderer* r = frame->renderer()) r->material.mainTexture = t;
}

}  // namespace cruscotto
