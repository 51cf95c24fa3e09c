#pragma once
// The odometer's reset button: when a press is released over its object, the speedometer on
// "TACHIMETRO" goes back to zero (shown and saved).
#include <string_view>

#include "engine/component.hpp"

namespace cruscotto {

class ResetContaKilometri : public Component {
public:
    static constexpr std::string_view kind = "ResetContaKilometri";
    std::string_view typeName() const override { return kind; }
    void releasedOver() override;
};

}  // namespace cruscotto
