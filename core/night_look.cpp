#include "core/night_look.hpp"

#include <cmath>
#include <limits>

#include "core/button_events.hpp"
#include "core/night_mode_event.hpp"
#include "core/solar_times.hpp"
#include "displays/change_light_color.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "location/kept_position.hpp"
#include "platform/services.hpp"
#include "text/log_text.hpp"

namespace cruscotto {

namespace {
// Sunrise and sunset move by a few seconds per kilometre: a kept position this close will do.
constexpr double keepEveryDegrees = 0.1;
constexpr double never = std::numeric_limits<double>::infinity();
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
    sensorMode = config.look.nightMode == LookConfig::NightMode::sensor;
    automatic = config.look.nightMode == LookConfig::NightMode::automatic || sensorMode;
    if (sensorMode && !services().lightIn) noteSilence();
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
    followLight();
    if (!automatic) return;
    takeFix();
    if (!sunDecides()) return;
    const auto minute = static_cast<long long>(std::floor(now / 60));
    if (decided && minute == checkedMinute) return;
    checkedMinute = minute;
    check(now);
}

// A press on either control: the look it gave is the look shown, and in the automatic modes it
// holds until the sun next crosses the line, or the light sensor sees the next change.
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
        if (position || sensorReads()) {
            overridden = true;
            overrideUntil = position ? sun::nextCrossing(now, position->latitude,
                                                         position->longitude, sun::civilTwilight)
                                           .value_or(never)
                                     : never;
        }
    }
    rememberControls();
    setBrightness();
}

void NightLook::takeFix() {
    LocationService& service = services().location();
    if (!service.hasCurrentFix()) return;
    const LocationReading r = service.lastReading();
    // A reading of exactly 0, 0 is taken as no position.
    if (r.latitude == 0 && r.longitude == 0) return;
    position = Position{r.latitude, r.longitude};
    // Compared with the last kept position, not the last fix, so slow movement adds up: from
    // 45.00, a latitude of 45.05 writes nothing but 45.12 does. The position in use follows every
    // fix regardless.
    if (!kept || std::abs(kept->latitude - r.latitude) >= keepEveryDegrees ||
        std::abs(kept->longitude - r.longitude) >= keepEveryDegrees)
        keep(*position);
}

void NightLook::check(double now) {
    if (!position) return;
    if (overridden) {
        // Once the crossing has passed, control falls through and the sun decides again in the
        // same call.
        if (now < overrideUntil) return;
        overridden = false;
    }
    const bool wantNight =
        sun::elevation(now, position->latitude, position->longitude) < sun::civilTwilight;
    // The first decision is shown even if night already has that value, so that the controls and
    // backlight are brought into line with it.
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
    // Keeps the next update() from taking these changes for a press, which would start an
    // override.
    rememberControls();
    setBrightness();
    log(nightLook ? "night look: night" : "night look: day");
}

// The look's brightness, unless the light decides it.
void NightLook::setBrightness() {
    if (sensorReads() && !overridden) return;
    const DisplayConfig& d = services().config().display;
    brightness.set(services().backlightOut, night ? d.nightBrightness : d.dayBrightness);
}

bool NightLook::sensorReads() const { return lastReading >= 0; }

bool NightLook::sunDecides() const { return automatic && !(sensorMode && sensorReads()); }

// Once a second: the light sensor's reading joins the latest ones, sets the brightness and, with
// "sensor", the look.
void NightLook::followLight() {
    LightSensor* sensor = services().lightIn;
    if (!sensor) return;
    const double now = engine().preciseTime();
    if (now < nextReading) return;
    nextReading = now + 1;
    const std::optional<double> lux = sensor->lux();
    if (!lux) {
        const double silentSince = sensorReads() ? lastReading : 0;
        if (now - silentSince < sensorSilentSeconds) return;
        if (sensorReads()) {
            // What the sensor said is stale: the sun, and the look's brightness, from now on.
            lastReading = -1;
            readings.clear();
            judged.reset();
            darkSince = brightSince = -1;
            decided = false;
            setBrightness();
        }
        if (sensorMode) noteSilence();
        return;
    }
    lastReading = now;
    readings.add(*lux);
    if (sensorMode) judgeLight(*lux, now);
    if (!overridden)
        brightness.toward(
            services().backlightOut,
            ScreenBrightness::forLight(readings.median(), services().config().display));
}

// The look the light calls for once it has stayed past a threshold long enough; the first reading
// decides at once. A change of that look ends a press's hold.
void NightLook::judgeLight(double lux, double now) {
    const LookConfig& l = services().config().look;
    darkSince = lux < l.nightBelowLux ? (darkSince < 0 ? now : darkSince) : -1;
    brightSince = lux > l.dayAboveLux ? (brightSince < 0 ? now : brightSince) : -1;
    std::optional<bool> want;
    if (darkSince >= 0 && (!judged || now - darkSince >= l.lightHoldSeconds)) want = true;
    if (brightSince >= 0 && (!judged || now - brightSince >= l.lightHoldSeconds)) want = false;
    if (!want || want == judged) return;
    judged = want;
    overridden = false;
    if (!decided || *want != night) show(*want);
    decided = true;
}

void NightLook::noteSilence() {
    if (silenceNoted) return;
    silenceNoted = true;
    log("night look: \"sensor\" without a reading from a light sensor, so the night look follows "
        "the sun, as with \"auto\"",
        LogLevel::warning);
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
