#pragma once
// Every component kind the dashboard's scene file may attach.
#include "platform/component_registry.hpp"

namespace cruscotto {

void registerAllComponents(ComponentRegistry& registry);

}  // namespace cruscotto
