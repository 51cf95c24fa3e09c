#pragma once
// The automatic night look. look.night_mode = "auto": from the sun at the car's position, the
// night look between dusk and dawn (civil twilight) and the day look otherwise, decided on the
// first frame and checked again every minute. "sensor": from the light sensor, the night look once
// the light has stayed below look.night_below_lux for look.light_hold_seconds and the day look
// once it has stayed above look.day_above_lux as long (the first reading decides at once); while
// the sensor gives no reading, the sun decides as with "auto". It drives the night toggle's own
// effect (ambient light black, the night light shown); the day look hides the night light and
// gives back the ambient light of the light control. A press on either night control wins until
// the next dusk or dawn, or the sensor's next change. The position: the latest current fix, else
// the one kept from an earlier run (last_position.txt in the data folder), else the fixed position
// of a fixed location source; with none, the sun decides nothing.
// The screen's brightness: while the light sensor reads, the light's (display.lux_dark to
// display.lux_bright), from the median of its latest readings, in steps; otherwise, and while a
// press holds the look, the look's: display.night_brightness or display.day_brightness.
#include <optional>
#include <string_view>

#include "core/light_readings.hpp"
#include "core/screen_brightness.hpp"
#include "engine/component.hpp"

namespace cruscotto {

class NightModeEvent;
class ButtonEvents;

class NightLook : public Component {
public:
    static constexpr std::string_view kind = "NightLook";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // Set in the scene: the night toggle (NightModeEvent), whose effect is the night look; the
    // skin component (ButtonEvents) with the night-mode button; the ambient light control
    // (changeLightColor), whose colour the day look shows. Only the toggle is required.
    SceneObject* nightToggle = nullptr;
    SceneObject* nightButtons = nullptr;
    SceneObject* lightControl = nullptr;

    // The look shown is the night look.
    bool night = false;
    // A press on a night control holds the look until the next dusk or dawn, or the next change
    // the light sensor sees.
    bool overridden = false;

    // Without a reading for this long, the light sensor is taken to give none.
    static constexpr double sensorSilentSeconds = 3;

private:
    struct Position {
        double latitude, longitude;
    };
    void notePresses(double now);
    void takeFix();
    void check(double now);
    void show(bool nightLook);
    void setBrightness();
    void followLight();
    void judgeLight(double lux, double now);
    bool sensorReads() const;
    bool sunDecides() const;
    void noteSilence();
    void rememberControls();
    std::optional<Position> keptPosition();
    void keep(const Position& p);

    bool automatic = false;  // the sun decides ("auto", and "sensor" while the sensor is silent)
    bool sensorMode = false;
    NightModeEvent* toggle = nullptr;
    ButtonEvents* buttons = nullptr;
    bool toggleSeen = false, buttonsSeen = false;
    std::optional<Position> position;
    std::optional<Position> kept;  // what the position file holds
    bool decided = false;
    long long checkedMinute = 0;
    double overrideUntil = 0;

    LightReadings readings;
    ScreenBrightness brightness;
    double nextReading = 0, lastReading = -1;  // frame time
    double darkSince = -1, brightSince = -1;
    std::optional<bool> judged;  // the sensor's look: night or not
    bool silenceNoted = false;
};

}  // namespace cruscotto
