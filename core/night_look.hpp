#pragma once
// The automatic night look (config look.night_mode = "auto"): from the sun at the car's position,
// the night look between dusk and dawn (civil twilight) and the day look otherwise, decided on
// the first frame and checked again every minute. It drives the night toggle's own effect
// (ambient light black, the night light shown); the day look hides the night light and gives
// back the ambient light of the light control. A press on either night control wins until the
// next dusk or dawn. The position: the latest current fix, else the one kept from an earlier run
// (last_position.txt in the data folder), else the fixed position of a fixed location source;
// with none, nothing is automatic. Either way, the look shown sets the screen's brightness:
// display.night_brightness or display.day_brightness.
#include <optional>
#include <string_view>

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
    // A press on a night control holds the look until the next dusk or dawn.
    bool overridden = false;

private:
    struct Position {
        double latitude, longitude;
    };
    void notePresses(double now);
    void takeFix();
    void check(double now);
    void show(bool nightLook);
    void setBrightness();
    void rememberControls();
    std::optional<Position> keptPosition();
    void keep(const Position& p);

    bool automatic = false;
    NightModeEvent* toggle = nullptr;
    ButtonEvents* buttons = nullptr;
    bool toggleSeen = false, buttonsSeen = false;
    std::optional<Position> position;
    std::optional<Position> kept;  // what the position file holds
    bool decided = false;
    long long checkedMinute = 0;
    double overrideUntil = 0;
};

}  // namespace cruscotto
