/*
 * Maps a light reading to a backlight percent and moves the backlight there, at once or step by
 * step from the percent it remembers.
 */
#include "core/screen_brightness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cruscotto {

// With luxDark 1, luxBright 10000, night 20 and day 100, a light of 100 lux lies halfway on the
// logarithmic scale and gives 60.
int ScreenBrightness::forLight(double lux, const DisplayConfig& d) {
    const double dark = std::log10(d.luxDark), bright = std::log10(d.luxBright);
    // No light at all reads as 0, whose logarithm is minus infinity: the dark end.
    const double at =
        lux > 0 ? std::clamp((std::log10(lux) - dark) / (bright - dark), 0.0, 1.0) : 0;
    const double percent = d.nightBrightness + (d.dayBrightness - d.nightBrightness) * at;
    return std::clamp(int(std::lround(percent)), 1, 100);
}

void ScreenBrightness::set(Backlight* backlight, int percent) {
    percent = std::clamp(percent, 1, 100);
    // Recorded even without a backlight, so later steps still count from it.
    shown_ = percent;
    if (backlight) backlight->setBrightness(percent);
}

void ScreenBrightness::toward(Backlight* backlight, int percent) {
    percent = std::clamp(percent, 1, 100);
    if (!shown_) return set(backlight, percent);
    const int gap = percent - *shown_;
    // From 40 towards 75 the calls give 50, 60, 70 and 75; towards 41 nothing is set.
    if (std::abs(gap) < leastStep) return;
    set(backlight, *shown_ + std::clamp(gap, -maxStep, maxStep));
}

}  // namespace cruscotto
