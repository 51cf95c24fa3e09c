#include "core/night_look.hpp"

#include <cmath>
#include <limits>

#include "core/button_events.hpp"
#include "core/night_mode_event.hpp"
#include "core/solar_times.hpp"
#include "displays/change_light_color.hpp"
#include "engine/scene.hpp"
#include "location/kept_position.hpp"
#include "platform/services.hpp"
#include "text/log_text.hpp"

namespace cruscotto {

namespace {
// Sunrise and sunset move by a few seconds per kilometre: a kept position this close will do.
constexpr double keepEveryDegrees = 0.1;
}  // namespace

void NightLook::describe(Fields& f) {
    f("nightToggle", nightToggle);
    f("nightButtons", nightButtons);
    f("lightControl", lightControl);
    f("night", night);
    f("overridden", overridden);
}

void NightLook::start() {
    if (!nightToggle) throw MissingObject("NightLook: nightToggle not set");
    toggle = &nightToggle->component<NightModeEvent>();
    if (nightButtons) buttons = nightButtons->findComponent<ButtonEvents>();
    rememberControls();
    const AppConfig& config = services().config();
    automatic = config.look.nightMode == LookConfig::NightMode::automatic;
    if (!automatic) return;
    kept = keptPosition();
    takeFix();
    if (!position) position = kept;
    const LocationConfig& l = config.location;
    // 0, 0 is the key's default: a fixed position nobody set.
    if (!position && l.source == LocationConfig::Source::fixed &&
        !(l.fixedLatitude == 0 && l.fixedLongitude == 0))
        position = Position{l.fixedLatitude, l.fixedLongitude};
    if (!position)
        log("night look: no position (no fix, none kept, no fixed one): nothing automatic until "
            "a fix comes");
}

void NightLook::update() {
    if (!toggle) return;
    const double now = double(utcSeconds(services().clock().now()));
    notePresses(now);
    if (!automatic) return;
    takeFix();
    const auto minute = static_cast<long long>(std::floor(now / 60));
    if (decided && minute == checkedMinute) return;
    checkedMinute = minute;
    check(now);
}

// A press on either control: the look it gave is the look shown, and in the automatic mode it
// holds until the sun next crosses the line.
void NightLook::notePresses(double now) {
    const bool toggleNow = toggle->nightMode;
    const bool buttonsNow = buttons && buttons->nightMode;
    if (toggleNow == toggleSeen && buttonsNow == buttonsSeen) return;
    night = toggleNow != toggleSeen ? toggleNow : !buttonsNow;
    if (automatic) {
        // Both controls stand for the look shown, so the next press on either turns it over.
        if (toggleNow != toggleSeen) {
            if (buttons) buttons->nightMode = !night;
        } else {
            toggle->nightMode = night;
        }
        if (position) {
            overridden = true;
            overrideUntil =
                sun::nextCrossing(now, position->latitude, position->longitude, sun::civilTwilight)
                    .value_or(std::numeric_limits<double>::infinity());
        }
    }
    rememberControls();
    setBrightness();
}

void NightLook::takeFix() {
    LocationService& service = services().location();
    if (!service.hasCurrentFix()) return;
    const LocationReading r = service.lastReading();
    if (r.latitude == 0 && r.longitude == 0) return;
    position = Position{r.latitude, r.longitude};
    if (!kept || std::abs(kept->latitude - r.latitude) >= keepEveryDegrees ||
        std::abs(kept->longitude - r.longitude) >= keepEveryDegrees)
        keep(*position);
}

void NightLook::check(double now) {
    if (!position) return;
    if (overridden) {
        if (now < overrideUntil) return;
        overridden = false;
    }
    const bool wantNight =
        sun::elevation(now, position->latitude, position->longitude) < sun::civilTwilight;
    if (!decided || wantNight != night) show(wantNight);
    decided = true;
}

void NightLook::show(bool nightLook) {
    toggle->setNightMode(nightLook);
    if (buttons) buttons->nightMode = !nightLook;
    // The day look's ambient light is the one the light control would show.
    if (!nightLook && lightControl)
        if (auto* light = lightControl->findComponent<changeLightColor>())
            scene().ambientLight = light->ambientColor;
    night = nightLook;
    rememberControls();
    setBrightness();
    log(nightLook ? "night look: night" : "night look: day");
}

void NightLook::setBrightness() {
    Backlight* backlight = services().backlightOut;
    if (!backlight) return;
    const DisplayConfig& d = services().config().display;
    backlight->setBrightness(night ? d.nightBrightness : d.dayBrightness);
}

void NightLook::rememberControls() {
    toggleSeen = toggle->nightMode;
    buttonsSeen = buttons && buttons->nightMode;
}

std::optional<NightLook::Position> NightLook::keptPosition() {
    Storage& storage = services().storage();
    const KeptPositionReading r = KeptPosition::read(storage);
    if (r.position) return Position{r.position->latitude, r.position->longitude};
    if (r.holdsNoPosition)
        log("night look: " + logQuote(KeptPosition::pathIn(storage)) +
                " holds no position; ignored, and replaced at the next fix",
            LogLevel::warning);
    else if (!r.unreadable.empty())
        log("night look: " + logQuote(r.unreadable) + "; no kept position", LogLevel::warning);
    return std::nullopt;
}

void NightLook::keep(const Position& p) {
    kept = p;
    std::string error;
    if (!KeptPosition{p.latitude, p.longitude}.write(services().storage(), error))
        log("night look: position not kept: " + logQuote(error), LogLevel::warning);
}

}  // namespace cruscotto
