#pragma once
// What the dashboard sets the backlight to: a look's brightness at once, or the light's, reached
// in steps of at most 10 percent a second, so the screen fades rather than jumps.
#include <optional>

#include "platform/app_config.hpp"
#include "platform/backlight.hpp"

namespace cruscotto {

class ScreenBrightness {
public:
    // Percent for a light of lux: display.night_brightness at display.lux_dark and below,
    // display.day_brightness at display.lux_bright and above, evenly on a logarithmic scale
    // between the two; never below 1.
    static int forLight(double lux, const DisplayConfig& display);

    // Sets percent now (a look shown, a press).
    void set(Backlight* backlight, int percent);
    // One step towards percent (called once a second): at most maxStep, and nothing for a
    // difference the eye would not see. The first request, with nothing set before, goes all the
    // way.
    void toward(Backlight* backlight, int percent);
    // The percent last set, or none before any.
    std::optional<int> shown() const { return shown_; }

    static constexpr int maxStep = 10;
    static constexpr int leastStep = 2;

private:
    std::optional<int> shown_;
};

}  // namespace cruscotto
