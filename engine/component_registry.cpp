/*
 * Finds component factories by type name; the map's transparent comparison takes a string_view
 * without building a string, and kinds() comes out sorted.
 */
#include "engine/component_registry.hpp"

namespace cruscotto {

std::unique_ptr<Component> ComponentRegistry::create(std::string_view kind) const {
    auto it = factories_.find(kind);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::kinds() const {
    std::vector<std::string> out;
    for (auto& [k, f] : factories_) out.push_back(k);
    return out;
}

}  // namespace cruscotto
