#pragma once
// An interface button: a screen control with click handlers, and press and release actions
// that the scene binds to component operations.
#include <functional>
#include <string>
#include <vector>

namespace cruscotto {

class InterfaceButton {
public:
    using Handler = std::function<void()>;

    void addClickHandler(Handler handler) { clickHandlers.push_back(std::move(handler)); }

    std::vector<Handler> clickHandlers;
    std::vector<Handler> pressActions;    // bound by the scene (pointer down)
    std::vector<Handler> releaseActions;  // bound by the scene (pointer up)
    std::string caption;
    // Placement in screen pixels at 1280x720, origin bottom left; the caption's height likewise.
    float x = 0, y = 0, width = 76, height = 76;
    float captionSize = 20;
};

}  // namespace cruscotto
