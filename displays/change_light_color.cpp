/*
 * Sets the scene's ambient light from a hue, taken from the touch position or from a running
 * angle. Each frame update looks for a pick first and then for the cycling mode; both turn their
 * hue into a colour with toRGB and hand it to apply, which gives it to the scene and the label.
 */
#include "displays/change_light_color.hpp"

#include <cmath>

#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void changeLightColor::describe(Fields& f) {
    f("chromoTerapColor", chromoTerapColor);
    f("chromoTerapyOn", chromoTerapyOn);
    f("ambientColor", ambientColor);
    f("text", text);
    f("background", background);
}

// The colours update passes carry alpha 0, so the label gets an alpha of 1 of its own to stay
// visible.
void changeLightColor::apply(Color c) {
    ambientColor = c;
    scene().ambientLight = c;
    // The label is optional decoration; the light is what matters.
    if (text)
        if (UiLabel* label = text->label()) label->style.color = {c.r, c.g, c.b, 1.0f};
}

void changeLightColor::start() {
    scene().require("DIGIT_SOUNDS").component<DigitController>("DigitController").setOff();
    apply({0.5f, 0.5f, 0.5f, 1.0f});
}

void changeLightColor::update() {
    Screen& screen = services().screen();
    mousePos = screen.pointer();
    const auto& touch = engine().touchThisFrame();
    const bool picked = touch && (!touch->on || touch->on == background);
    // A width of 0 would divide by zero below. On a screen 1080 wide, x 270 gives a hue of 90
    // degrees.
    const int width = screen.width();
    if (picked && mousePos.y < float(screen.height() / 2) && width > 0)
        apply(toRGB(mousePos.x * 360.0f / float(width), 100, 50, 0, services().log()));
    // Comes after the pick, so while cycling is on it overrides a colour picked in the same frame.
    // Half a degree a frame makes a full circle in 720 frames.
    if (chromoTerapyOn) {
        apply(toRGB(chromoTerapColor, 100, 50, 0, services().log()));
        chromoTerapColor += 0.5f;
    }
}

// Hue 90, saturation 100 and lightness 50 give q 1 and p 0; the channels, read a third of a circle
// apart, become red 0.5, green 1 and blue 0.
Color changeLightColor::toRGB(float h, float s, float l, float alpha, Log& log) {
    if (s < 0 || s > 100) log.write("Color parameter outside of expected range - Saturation");
    if (l < 0 || l > 100) log.write("Color parameter outside of expected range - Luminance");
    if (alpha < 0 || alpha > 1) log.write("Color parameter outside of expected range - Alpha");
    h = std::fmod(h, 360.0f);
    l = l / 100.0f;
    s = s / 100.0f;
    const float q = l < 0.5f ? l * (s + 1.0f) : (s + l) - s * l;
    const float p = 2.0f * l - q;
    h = h / 360.0f;
    float red = HueToRGB(p, q, h + 0.33333334f);
    float green = HueToRGB(p, q, h);
    float blue = HueToRGB(p, q, h - 0.33333334f);
    auto clamp01 = [](float v) {
        if (v < 0) v = 0;
        if (v > 1) v = 1;
        return v;
    };
    return {clamp01(red), clamp01(green), clamp01(blue), alpha};
}

// The third added or taken away can leave the 0 to 1 circle, so t is first brought back by one
// turn. Then come the rising sixth, the plateau at q, the falling sixth and the floor at p.
float changeLightColor::HueToRGB(float p, float q, float t) {
    if (t < 0) t += 1.0f;
    if (t > 1) t -= 1.0f;
    if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f) return q;
    if (3.0f * t < 2.0f) return p + (q - p) * 6.0f * (0.6666667f - t);
    return p;
}

}  // namespace cruscotto
