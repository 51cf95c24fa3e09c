#include "displays/orologio_analogico.hpp"

#include "engine/scene_object.hpp"
#include "platform/errors.hpp"
#include "platform/services.hpp"

namespace cruscotto {

namespace {
// Each hand carries a half turn about Z and turns about the parent's Y by its angle plus a
// half turn.
void setHand(SceneObject* hand, const char* which, float angle) {
    if (!hand) throw MissingObject(std::string("OrologioAnalogico: ") + which + " not set");
    hand->setLocalEulerAngles({0.0f, angle + 180.0f, 180.0f});
}
}  // namespace

void OrologioAnalogico::describe(Fields& f) {
    f("Ore", Ore);
    f("Minuti", Minuti);
    f("Secondi", Secondi);
}

void OrologioAnalogico::update() {
    const LocalTime now = services().clock().now();
    const int h = now.hour, m = now.minute, s = now.second;
    setHand(Secondi, "Secondi", float(s) * 360.0f / 60.0f);
    setHand(Minuti, "Minuti", float(m * 60 + s) * 360.0f / 3600.0f);
    setHand(Ore, "Ore", float(h * 3600 + m * 60 + s) * 360.0f / 43200.0f);
}

}  // namespace cruscotto
