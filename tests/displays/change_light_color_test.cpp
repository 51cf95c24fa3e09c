/*
 * Drives the ambient light control in a headless world and reads back the colour it leaves in the
 * scene, in its own field and on its label. A small rig wires the component to a label and a digit
 * display; a test queues a touch, runs frames and compares colours. Touches, the night look and
 * the cycling mode all end up in the same scene colour, so the frame in which each acts decides
 * the result. The colour conversion is tested apart from the world, by static calls with a log
 * whose lines can be read back.
 */
#include "displays/change_light_color.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "displays/digit_controller.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

// The order of the members matters: the world comes first because the initialisers after it add
// their objects to it.
struct LightRig {
    HeadlessWorld w;
    SceneObject& sounds = w.addDigit("DIGIT_SOUNDS");
    SceneObject& labelObject = w.add("LightLabel");
    changeLightColor& light = w.attach<changeLightColor>(w.add("AmbientLight"));

    LightRig() {
        // The label is made and handed over before any frame runs, because start-up already writes
        // the grey to it.
        labelObject.addLabel();
        light.text = &labelObject;
    }
    Color label() const { return labelObject.label()->style.color; }
    // A touch landing at (x, y), delivered in the next frame, as the pointer road gives it.
    void touch(float x, float y) {
        // The position goes both to the device's pointer and to the engine's touch input. The two
        // are kept apart on purpose by the test that moves pointerAt alone and expects no pick.
        w.platform.device.pointerAt = {x, y};
        w.engine->touch({x, y});
    }
};

// Alpha is compared as well, so a colour set at start-up (alpha 1) and one set by an update (alpha
// 0) never pass for each other.
void expectColor(Color got, Color want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST(changeLightColor, StartsGreyWithTheSoundsDigitBlank) {
    LightRig r;
    // Lit before start-up, so the blanking shows.
    r.sounds.component<DigitController>().start();
    // An 8 stands on the digit before start-up, so the "off" read at the end can only come from
    // the blanking, not from a digit that was never lit.
    r.sounds.component<DigitController>().setNumber(8);
    r.w.engine->startUp();
    expectColor(r.w.scene().ambientLight, {0.5f, 0.5f, 0.5f, 1});
    expectColor(r.label(), {0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(r.w.shown(r.sounds), "off");
}

// The fraction of the screen's width stands for the same fraction of the hue circle: 1/6 of 1280
// is x = 213.3, hue 60, which is yellow. The alpha in light is not used, since the test puts in
// its own.
struct TouchCase {
    const char* name;
    float widthFraction;
    Color light;
};

class LightTouch : public ::testing::TestWithParam<TouchCase> {};

TEST_P(LightTouch, LowerHalfPicksTheHueFromTheLeftEdge) {
    const TouchCase& c = GetParam();
    LightRig r;
    // Heights count from the bottom and the middle line is at 360, so y = 100 is in the lower
    // half.
    r.touch(1280 * c.widthFraction, 100);
    r.w.frames(1);
    // The update's colours carry alpha 0; the label shows them opaque.
    expectColor(r.w.scene().ambientLight, {c.light.r, c.light.g, c.light.b, 0});
    expectColor(r.light.ambientColor, {c.light.r, c.light.g, c.light.b, 0});
    expectColor(r.label(), {c.light.r, c.light.g, c.light.b, 1});
}

INSTANTIATE_TEST_SUITE_P(Cases, LightTouch,
                         ::testing::Values(TouchCase{"Red", 0, {1, 0, 0, 0}},
                                           TouchCase{"Green", 1.0f / 3, {0, 1, 0, 0}},
                                           TouchCase{"Blue", 2.0f / 3, {0, 0, 1, 0}},
                                           TouchCase{"Yellow", 1.0f / 6, {1, 1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(changeLightColor, UpperHalfChangesNothing) {
    LightRig r;
    // A first touch in the lower half sets red. The next two are at a third of the width, where a
    // pick would give green, so red at the end proves that both were ignored.
    r.touch(0, 100);
    r.w.frames(1);
    r.touch(1280.0f / 3, 360);  // the middle line is upper half
    r.w.frames(1);
    r.touch(1280.0f / 3, 700);
    r.w.frames(1);
    expectColor(r.w.scene().ambientLight, {1, 0, 0, 0});
}

TEST(changeLightColor, APickIsMadeInTheFrameOfTheTouchOnly) {
    LightRig r;
    r.touch(0, 100);
    r.w.frames(1);
    expectColor(r.w.scene().ambientLight, {1, 0, 0, 0});
    // Another control sets the light (the night look); the pointer still rests where it was.
    r.w.scene().ambientLight = {0, 0, 0, 1};
    r.w.frames(30);
    expectColor(r.w.scene().ambientLight, {0, 0, 0, 1});
    // A pointer that moves with no touch (a mouse passing over) picks nothing either.
    r.w.platform.device.pointerAt = {1280.0f / 3, 100};
    r.w.frames(1);
    expectColor(r.w.scene().ambientLight, {0, 0, 0, 1});
}

struct OwnerCase {
    const char* name;
    // What the touch lands on: nothing, the background, a pressable control or an interface
    // button; and whether that press came a frame before the touch (held) or with it.
    enum On { nothing, background, control, button } on;
    bool held;
    bool picks;
};

class LightTouchOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(LightTouchOwner, OnlyATouchOnTheScreenItselfPicks) {
    const OwnerCase& c = GetParam();
    LightRig r;
    SceneObject& backdrop = r.w.add("Backdrop");
    backdrop.pressSensitive = true;
    r.light.background = &backdrop;
    SceneObject& arrow = r.w.add("PageArrow");
    arrow.pressSensitive = true;
    SceneObject& night = r.w.add("NightButton");
    night.addButton();
    // This frame gets start-up over with, which sets the opaque grey that the cases without a pick
    // expect to find untouched.
    r.w.frames(1);
    // Buttons take their own road into the engine, pressButton, while the other two objects are
    // pressed as press-sensitive ones. With nothing, no press is queued at all.
    auto press = [&] {
        if (c.on == OwnerCase::background) r.w.engine->press(backdrop);
        if (c.on == OwnerCase::control) r.w.engine->press(arrow);
        if (c.on == OwnerCase::button) r.w.engine->pressButton(night);
    };
    if (c.held) {
        press();
        r.w.frames(1);
        r.touch(0, 100);  // a move of the held touch
    } else {
        // The touch is queued ahead of the press here, and the press of the same frame must still
        // count as its owner.
        r.touch(0, 100);
        press();
    }
    r.w.frames(1);
    // x = 0 is hue 0, so a pick shows as red with alpha 0.
    expectColor(r.w.scene().ambientLight, c.picks ? Color{1, 0, 0, 0} : Color{0.5f, 0.5f, 0.5f, 1});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightTouchOwner,
    ::testing::Values(OwnerCase{"Nothing", OwnerCase::nothing, false, true},
                      OwnerCase{"Background", OwnerCase::background, false, true},
                      OwnerCase{"BackgroundHeld", OwnerCase::background, true, true},
                      OwnerCase{"Control", OwnerCase::control, false, false},
                      OwnerCase{"ControlHeld", OwnerCase::control, true, false},
                      OwnerCase{"Button", OwnerCase::button, false, false},
                      OwnerCase{"ButtonHeld", OwnerCase::button, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(changeLightColor, CyclingModeWinsOverThePointerAndTurnsHalfADegreeAFrame) {
    LightRig r;
    r.light.chromoTerapyOn = true;
    r.light.chromoTerapColor = 120;
    r.touch(0, 100);  // red from the pointer
    r.w.frames(1);
    // The colour is taken from the hue before it is advanced: this frame shows 120 (green) and
    // leaves 120.5. Of the next 240 frames the last shows 120.5 + 239 * 0.5 = 240, which is blue.
    expectColor(r.w.scene().ambientLight, {0, 1, 0, 0});
    EXPECT_EQ(r.light.chromoTerapColor, 120.5f);
    r.w.frames(240);  // hue 240
    expectColor(r.w.scene().ambientLight, {0, 0, 1, 0}, 1e-4f);
}

// Hue is in degrees, saturation and luminance in percent, alpha from 0 to 1. DarkRed, for example:
// full saturation at luminance 25 gives a red channel of 0.5 and nothing in the others.
struct RgbCase {
    const char* name;
    float h, s, l, alpha;
    Color want;
};

class ToRGB : public ::testing::TestWithParam<RgbCase> {};

TEST_P(ToRGB, ConvertsHslInRange) {
    const RgbCase& c = GetParam();
    EventLog events;
    HeadlessLog log(events);
    expectColor(changeLightColor::toRGB(c.h, c.s, c.l, c.alpha, log), c.want);
    // The log must stay empty for the hue of -120 too: a hue outside the circle is wrapped, not
    // reported.
    EXPECT_TRUE(events.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ToRGB,
                         ::testing::Values(RgbCase{"Grey", 0, 0, 50, 1, {0.5f, 0.5f, 0.5f, 1}},
                                           RgbCase{"White", 200, 100, 100, 1, {1, 1, 1, 1}},
                                           RgbCase{"Black", 90, 100, 0, 1, {0, 0, 0, 1}},
                                           RgbCase{"DarkRed", 0, 100, 25, 0.5f, {0.5f, 0, 0, 0.5f}},
                                           RgbCase{
                                               "NegativeHueWraps", -120, 100, 50, 1, {0, 0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(changeLightColor, HueWrapsOnceRoundTheCircle) {
    EventLog events;
    HeadlessLog log(events);
    // Whole turns are dropped, however many there are: 720.5 loses two and leaves 0.5, 1080 loses
    // three and leaves 0.
    const struct { float hue, same; } cases[] = {{360, 0}, {720.5f, 0.5f}, {1080, 0}};
    for (const auto& c : cases) {
        const Color a = changeLightColor::toRGB(c.hue, 100, 50, 1, log);
        const Color b = changeLightColor::toRGB(c.same, 100, 50, 1, log);
        SCOPED_TRACE(c.hue);
        expectColor(a, b);
    }
}

// The expected lines are in the order of the checks, saturation, luminance, alpha, and compared as
// a whole, so an extra or missing report fails the case.
struct RangeCase {
    const char* name;
    float s, l, alpha;
    std::vector<std::string> lines;
};

class ToRGBRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ToRGBRange, ReportsEachParameterOutOfRangeAndStillClamps) {
    const RangeCase& c = GetParam();
    EventLog events;
    HeadlessLog log(events);
    const Color got = changeLightColor::toRGB(30, c.s, c.l, c.alpha, log);
    EXPECT_EQ(events.logLines(), c.lines);
    for (float v : {got.r, got.g, got.b}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToRGBRange,
    ::testing::Values(
        RangeCase{
            "Saturation", 150, 50, 1, {"Color parameter outside of expected range - Saturation"}},
        RangeCase{
            "Luminance", 100, -1, 1, {"Color parameter outside of expected range - Luminance"}},
        RangeCase{"Alpha", 100, 50, 1.5f, {"Color parameter outside of expected range - Alpha"}},
        RangeCase{"All",
                  -5,
                  101,
                  -0.1f,
                  {"Color parameter outside of expected range - Saturation",
                   "Color parameter outside of expected range - Luminance",
                   "Color parameter outside of expected range - Alpha"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
