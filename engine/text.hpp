#pragma once
// Texts drawn by the renderer: 3D texts in the scene and interface text labels on the screen.
#include <string>

#include "engine/math.hpp"
#include "engine/visible.hpp"

namespace cruscotto {

// Every field is seen: setting one to a new value draws the next frame (engine/visible.hpp).
struct TextStyle {
    // "sans" or "segments" (seven-segment face); the backend maps it.
    Visible<std::string> font = std::string("sans");
    Visible<float> size = 0.1f;  // 3D: height of a line in scene units; label: pixels at 720p
    Visible<Color> color = colors::white;
    Visible<std::string> align = std::string("center");  // "left", "center", "right"
    // 3D texts that the system sets and fits to a place (engine/text_fit.hpp): the widest a line
    // may lie, and the smallest size it may take to fit, in scene units; 0 for no bound. A fit
    // keeps the size the scene asked for in fullSize and draws at size.
    float maxWidth = 0;
    float minSize = 0;
    float fullSize = 0;
};

// A 3D text in the scene; "\n" breaks lines.
class TextMesh {
public:
    Visible<std::string> text;
    TextStyle style;
};

// An interface text label, placed in screen pixels (origin bottom left at 1280x720).
class UiLabel {
public:
    Visible<std::string> text;
    TextStyle style;
    Visible<float> x = 0.f, y = 0.f;
};

}  // namespace cruscotto
