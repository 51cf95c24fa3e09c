#include "core/registration.hpp"

#include "displays/digit_controller.hpp"

namespace cruscotto {

void registerAllComponents(ComponentRegistry& r) {
    // displays/
    r.add<DigitController>();
}

}  // namespace cruscotto
