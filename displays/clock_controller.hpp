#pragma once
// The digital clock: hours, minutes and seconds on the six digits among its object's first
// children, each pair redrawn only when its value changes. Keeps the screen awake.
#include "engine/component.hpp"

namespace cruscotto {

class ClockController : public Component {
public:
    static constexpr std::string_view kind = "ClockController";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    int Old_Hour = -1;
    int Old_Minute = -1;
    int Old_Second = -1;
};

// Shows value with pattern ("00", "0000") on the digits among parent's children from first on.
void showOnDigits(const SceneObject& parent, int first, int value, std::string_view pattern);

}  // namespace cruscotto
