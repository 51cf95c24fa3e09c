#pragma once
// Records whether an interface control is held; the scene binds the control's press and
// release to OnPointerDown and OnPointerUp.
#include "engine/component.hpp"

namespace cruscotto {

class Pointer : public Component {
public:
    static constexpr std::string_view kind = "Pointer";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;

    void OnPointerDown() { pointerDown = true; }
    void OnPointerUp() { pointerDown = false; }
    bool PointerDown() const { return pointerDown; }

private:
    bool pointerDown = false;
};

}  // namespace cruscotto
