#include "widgets/rotate.hpp"

#include "engine/scene_object.hpp"
#include "platform/errors.hpp"

namespace cruscotto {

void Rotate::describe(Fields& f) {
    f("Zrotation", Zrotation);
    f("player", player);
}

void Rotate::start() { Zrotation = 0; }

void Rotate::update() {
    if (!player) throw MissingObject("Rotate: player not set");
    player->setLocalEulerAngles({Zrotation, 90.0f, 90.0f});
    // Wrapped so that the step keeps its size however long the dashboard runs.
    Zrotation = wrap360(Zrotation - 0.1f);
}

}  // namespace cruscotto
