#pragma once
// Component kinds by type name, so the scene file can attach them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace cruscotto {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    void add() {
        factories_[std::string(T::kind)] = [] { return Component::make<T>(); };
    }
    // None for a kind nobody registered.
    std::unique_ptr<Component> create(std::string_view kind) const;
    bool knows(std::string_view kind) const { return factories_.count(kind) > 0; }
    std::vector<std::string> kinds() const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace cruscotto
