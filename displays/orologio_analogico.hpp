#pragma once
// The analog clock: turns the hour, minute and second hands to the local time every frame.
#include "engine/component.hpp"

namespace cruscotto {

class OrologioAnalogico : public Component {
public:
    static constexpr std::string_view kind = "OrologioAnalogico";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void update() override;

    SceneObject* Ore = nullptr;
    SceneObject* Minuti = nullptr;
    SceneObject* Secondi = nullptr;
};

}  // namespace cruscotto
