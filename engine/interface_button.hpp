#pragma once
// An interface button: a screen control with click handlers, and press and release actions
// that the scene binds to component operations.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/visible.hpp"

namespace cruscotto {

class InterfaceButton {
public:
    using Handler = std::function<void()>;

    void addClickHandler(Handler handler) { clickHandlers.push_back(std::move(handler)); }

    std::vector<Handler> clickHandlers;
    std::vector<Handler> pressActions;    // bound by the scene (pointer down)
    std::vector<Handler> releaseActions;  // bound by the scene (pointer up)
    Visible<std::string> caption;
    // Placement in screen pixels at 1280x720, origin bottom left; the caption's height likewise.
    Visible<float> x = 0.f, y = 0.f, width = 76.f, height = 76.f;
    Visible<float> captionSize = 20.f;
    // The panel behind the caption, while the button is not held.
    Visible<Color> panelColor = Color{0.10f, 0.12f, 0.15f, 0.80f};
};

}  // namespace cruscotto
