/*
 * Exercises the gear that carries eight widgets, 45 degrees apart. A press of the widget button
 * moves the target angle one widget on, and the frames after it turn the gear there the shorter
 * way while it is lifted. The chosen index also goes to the controller, and a stored index can be
 * given back to the gear as a new target. GearRig supplies the full set-up with controller and
 * button, while the motion cases set angles directly on a bare gear.
 */
#include "widgets/widget_gear_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/animate_forward.hpp"
#include "core/settings_record.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

struct GearRig {
    HeadlessWorld w;
    CameraAnimator& controller = testing::addController(w);
    SceneObject& gearObject = w.add("WidgetsGear");
    WidgetGearEngine& gear = w.attach<WidgetGearEngine>(gearObject);
    std::vector<SceneObject*> widgets;

    GearRig() {
        for (int i = 0; i < 8; ++i) {
            SceneObject& o = w.add("Widget" + numbers::integer(i), &gearObject);
            // Only widget 0 starts active, so finding another one active later shows that the gear
            // switched it on.
            o.setActive(i == 0);
            widgets.push_back(&o);
        }
        gear.WidgetArray = widgets;
        SceneObject& button = w.add("WidgetButton");
        button.pressSensitive = true;
        w.attach<AnimateForward>(button);
    }
    // Runs two frames, one after the press and one after the release, so the gear may already be
    // turning when this returns.
    void pressWidgetButton() {
        w.engine->press(w.scene().require("WidgetButton"));
        w.frames(1);
        w.engine->release(true);
        w.frames(1);
    }
};

TEST(WidgetGearEngine, EightPressesWalkTheRingAndStoreEachWidget) {
    GearRig r;
    r.w.frames(1);
    const float targets[] = {45, 90, 135, 180, 225, 270, 315, 0};
    for (int press = 1; press <= 8; ++press) {
        r.w.clearEvents();
        r.pressWidgetButton();
        // The eighth press gives 0 and closes the ring.
        const int index = press % 8;
        SCOPED_TRACE(index);
        EXPECT_EQ(r.gear.actualWidgetIndex, index);
        // The frame step may have shifted the target by a turn to take the shorter way.
        EXPECT_EQ(wrap360(r.gear.WidgetAzimuth), targets[press - 1]);
        EXPECT_EQ(r.controller.widgetGearIndex, index);
        EXPECT_TRUE(r.widgets[size_t(index)]->activeSelf());
        const std::vector<std::string> expected = {
            "sound: forward 0.7", "log: actualWidgetIndex = " + numbers::integer(index),
            "log: VVV ::: WidgetGearEngine mainclass.widgetGearAngle = " + numbers::integer(index)};
        EXPECT_EQ(r.w.events(), expected);
        // The widget button is no page button: the carousel stays put.
        EXPECT_EQ(r.controller.nextAngle, 0);
        r.w.clearEvents();
        r.w.frames(120);
        // Adding 1 before wrapping and taking it off afterwards keeps angles just below a full
        // turn close to 0: 359.95 becomes -0.05, not a value 360 away from the target.
        EXPECT_NEAR(wrap360(r.gear.actualAzimuth + 1) - 1, targets[press - 1], 0.1);
        EXPECT_TRUE(r.w.events().empty());
    }
}

TEST(WidgetGearEngine, LiftsWhileTurningAndDropsOnTheFrameItComesToRest) {
    GearRig r;
    r.w.frames(1);
    EXPECT_FLOAT_EQ(r.gearObject.localPosition().z, 1.085f);
    r.pressWidgetButton();
    EXPECT_FLOAT_EQ(r.gearObject.localPosition().z, 1.25f);
    int frames = 0;
    // Exact comparison works because the height is one of two set values. The frame limit ends the
    // loop if the gear never comes to rest.
    while (r.gearObject.localPosition().z == 1.25f && frames < 1000) {
        r.w.frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_FLOAT_EQ(r.gearObject.localPosition().z, 1.085f);
    EXPECT_NEAR(r.gear.actualAzimuth, 45, 0.1);
    const Quat atRest = r.gearObject.localRotation();
    r.w.frames(5);
    // Compared exactly: once at rest, the gear must not creep on toward its target.
    EXPECT_EQ(r.gearObject.localRotation(), atRest);
}

struct MotionCase {
    const char* name;
    float from, to;
    std::vector<float> angles;  // actualAzimuth after each of the first frames
    float storedTarget;         // WidgetAzimuth once the shorter way is taken
};

class WidgetGearMotion : public ::testing::TestWithParam<MotionCase> {};

// A frame covers a quarter of the remaining way, at most 2 degrees. From 0 to 10 the quarters are
// 2.5, cut to 2, then 2, then 1.5 of the remaining 6 and 1.125 of 4.5, which gives 2, 4, 5.5 and
// 6.625.
TEST_P(WidgetGearMotion, TurnsTheShorterWayAtMostTwoDegreesAFrame) {
    const MotionCase& c = GetParam();
    HeadlessWorld w;
    SceneObject& o = w.add("WidgetsGear");
    auto& gear = w.attach<WidgetGearEngine>(o);
    gear.actualAzimuth = c.from;
    gear.WidgetAzimuth = c.to;
    for (size_t i = 0; i < c.angles.size(); ++i) {
        w.frames(1);
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(gear.actualAzimuth, c.angles[i]);
        const Quat expected = quatFromEuler({c.angles[i] - 90.0f, 90.0f, -90.0f});
        EXPECT_NEAR(o.localRotation().w, expected.w, 1e-6);
        EXPECT_NEAR(o.localRotation().x, expected.x, 1e-6);
        EXPECT_FLOAT_EQ(o.localPosition().z, 1.25f);
    }
    // The target is stored shifted by a turn and not wrapped back: from 350 to 0 it becomes 360,
    // and from 10 to 350 it becomes -10.
    EXPECT_EQ(gear.WidgetAzimuth, c.storedTarget);
    w.frames(200);
    EXPECT_LT(std::fabs(gear.actualAzimuth - c.storedTarget), 0.1f);
    EXPECT_FLOAT_EQ(o.localPosition().z, 1.085f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetGearMotion,
    ::testing::Values(
        MotionCase{"ForwardThroughZero", 350, 0, {352, 354, 355.5f, 356.625f}, 360},
        MotionCase{"TenDegreesAway", 0, 10, {2, 4, 5.5f, 6.625f}, 10},
        MotionCase{
            "BackwardThroughZeroStaysNegative", 10, 350, {8, 6, 4, 2, 0, -2, -4, -5.5f}, -10},
        MotionCase{"PlainBackward", 90, 45, {88, 86}, 45}),
    [](const auto& info) { return std::string(info.param.name); });

struct RestoreCase {
    int stored;
    int index;
    float azimuth;
};

class WidgetGearRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(WidgetGearRestore, SetsTheTargetOnly) {
    const RestoreCase& c = GetParam();
    GearRig r;
    // An angle that belongs to no widget, so a restore that moved the gear at once would show.
    r.gear.actualAzimuth = 12;
    r.gear.setActualAzimuth(c.stored);
    EXPECT_EQ(r.gear.actualWidgetIndex, c.index);
    EXPECT_EQ(r.gear.WidgetAzimuth, c.azimuth);
    EXPECT_EQ(r.gear.actualAzimuth, 12);
}

// The stored index is reduced by the eight widgets with C++'s remainder, which keeps the sign: 9
// gives 1, 16 gives 0, and -3 stays -3 with the target -135.
INSTANTIATE_TEST_SUITE_P(Cases, WidgetGearRestore,
                         ::testing::Values(RestoreCase{3, 3, 135}, RestoreCase{9, 1, 45},
                                           RestoreCase{16, 0, 0}, RestoreCase{-3, -3, -135}));

TEST(WidgetGearEngine, AfterANegativeRestoredIndexTheNextWidgetIsTheOneAfterTheShownAngle) {
    GearRig r;
    r.w.frames(1);
    r.gear.setActualAzimuth(-3);  // shows -135, the angle of widget 5
    // Enough frames for the gear to reach -135 before the press.
    r.w.frames(120);
    r.pressWidgetButton();
    EXPECT_EQ(r.gear.actualWidgetIndex, 6);
    // Wrapped before comparing, because the gear may hold the same angle with a turn added or
    // taken off.
    EXPECT_EQ(wrap360(r.gear.WidgetAzimuth), 270);
    EXPECT_TRUE(r.widgets[6]->activeSelf());
    EXPECT_EQ(r.controller.widgetGearIndex, 6);
}

TEST(WidgetGearEngine, ARestoreTheGearRefusesIsLoggedAndTheRestoreCompletes) {
    GearRig r;
    // With no widgets to count by, the gear refuses the stored index.
    r.gear.maxWidget = 0;
    SettingsRecord stored;
    stored.nextAngle = 45;
    stored.widgetGearIndex = 3;
    stored.LogoGearAngle = 90;
    // Written before the first frame, so the controller finds it when it restores.
    r.w.writeSettings(stored.toLines());
    r.w.frames(2);
    EXPECT_TRUE(r.controller.solouna);
    EXPECT_EQ(r.controller.nextAngle, 45);
    // Exactly one line after two frames: the refused restore is not tried again on the second.
    EXPECT_EQ(r.w.logLinesStarting("VVV::: CameraAnimator: WidgetGearEngine not restored").size(),
              1u);
}

}  // namespace
}  // namespace cruscotto
