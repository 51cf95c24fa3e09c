#pragma once
// A page button: "ForwardButton", "RewindButton" or "WidgetButton", chosen by its object's name.
#include "engine/component.hpp"

namespace cruscotto {

class AnimateForward : public Component {
public:
    static constexpr std::string_view kind = "AnimateForward";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void pressed() override;
    void released() override;

    void GoOn();
    void GoBack();
};

}  // namespace cruscotto
