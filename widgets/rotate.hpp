#pragma once
// Spins one scene object, player, a tenth of a degree per frame.
#include "engine/component.hpp"

namespace cruscotto {

class Rotate : public Component {
public:
    static constexpr std::string_view kind = "Rotate";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    float Zrotation = 0;
    SceneObject* player = nullptr;
};

}  // namespace cruscotto
