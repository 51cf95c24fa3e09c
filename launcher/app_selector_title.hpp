#pragma once
// The line that says which app button the selector is choosing for ("SelectorTitle", beside the
// panel while it is in on a Linux desktop): its bound app's label, or "Button N" for one bound
// to nothing (N from 1, as a driver counts them). It follows the button handed over by the last
// long press, and the button's binding, from frame to frame.
#include <string>

#include "engine/component.hpp"

namespace cruscotto {

class AppSelectorTitle : public Component {
public:
    static constexpr std::string_view kind = "AppSelectorTitle";
    std::string_view typeName() const override { return kind; }
    void update() override;

    static constexpr const char* lead = "Choose the app for: ";

private:
    const SceneObject* shownButton = nullptr;
    std::string shownPackage;
    bool shown = false;
};

}  // namespace cruscotto
