#pragma once
// The 3D night-mode toggle: each release of a press on it switches the ambient light and the
// night light. Its state is its own, apart from the skin component's night-mode button.
#include "engine/component.hpp"

namespace cruscotto {

class NightModeEvent : public Component {
public:
    static constexpr std::string_view kind = "NightModeEvent";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void released() override;

    bool nightMode = true;
    SceneObject* NightLight = nullptr;
};

}  // namespace cruscotto
