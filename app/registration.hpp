#pragma once
// Every component kind the dashboard's scene file may attach.
#include "engine/component_registry.hpp"

namespace cruscotto {

void registerAllComponents(ComponentRegistry& registry);

}  // namespace cruscotto
