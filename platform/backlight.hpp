#pragma once
// The screen's backlight, where the device lets the dashboard set it.

namespace cruscotto {

class Backlight {
public:
    virtual ~Backlight() = default;
    // Sets the brightness to percent (1 to 100) of the panel's maximum. A backlight that cannot
    // be set says why in the log, once, and goes on refusing quietly: never an exception.
    virtual void setBrightness(int percent) = 0;
    // Main thread, once a frame: logs what a backlight that works off the frame found.
    virtual void poll() {}
};

}  // namespace cruscotto
