#pragma once
// Component fields by name: the scene sets them at load, the headless runner reads them.
// A component lists its public fields and bindable operations in describe(); nothing else
// about reflection exists.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math.hpp"
#include "platform/audio.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class SceneObject;

using FieldRef = std::variant<float*, double*, int*, bool*, std::string*, Color*, Vec3*,
                              SceneObject**, TextureRef*, AudioClipRef*, std::vector<SceneObject*>*,
                              std::vector<std::string>*, std::vector<TextureRef>*>;

class Fields {
public:
    virtual ~Fields() = default;
    virtual void field(std::string_view name, FieldRef ref) = 0;
    // An operation the scene may bind to a control (an interface button's press, say).
    virtual void action(std::string_view name, std::function<void()> run) {
        (void)name;
        (void)run;
    }

    template <class T>
    void operator()(std::string_view name, T& value) {
        field(name, FieldRef{&value});
    }
};

}  // namespace cruscotto
