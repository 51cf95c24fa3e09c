/*
 * Binds the action names OnPointerDown and OnPointerUp to this object's handlers.
 */
#include "core/pointer.hpp"

namespace cruscotto {

void Pointer::describe(Fields& f) {
    f.action("OnPointerDown", [this] { OnPointerDown(); });
    f.action("OnPointerUp", [this] { OnPointerUp(); });
}

}  // namespace cruscotto
