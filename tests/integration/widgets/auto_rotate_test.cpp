/*
 * Drives the logo gear's control in a headless world, with the pointer placed by angle about the
 * screen's centre. A press starts a drag, frames follow the pointer and turn the logo gear in
 * steps of 45 degrees, and the release hands the angle to the controller. Without a press the
 * spinner turns by itself. Input takes effect on the next frame, so the tests run one after each
 * press, move or release.
 */
#include "widgets/auto_rotate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

struct LogoRig {
    HeadlessWorld w;
    CameraAnimator& controller = testing::addController(w);
    SceneObject& logoGear = w.add("GEAR_LOGO_WIDGETS");
    SceneObject& spinner = w.add("GEAR_CONTROLLER");
    AutoRotate& logo = w.attach<AutoRotate>(spinner);

    LogoRig() { spinner.pressSensitive = true; }
    // The pointer at angle degrees about the centre of the 1280x720 screen.
    void pointAt(float degrees) {
        const float r = 200, rad = degrees / 57.29578f;
        w.platform.device.pointerAt = {640 + r * std::cos(rad), 360 + r * std::sin(rad)};
    }
    int backSounds() const {
        int n = 0;
        // Matches the whole event text, so the volume is checked with the sound.
        for (const auto& e : w.events()) n += e == "sound: back 0.7";
        return n;
    }
};

TEST(AutoRotate, DragStepsTheLogoGearEveryThirtyDegreesAndBack) {
    LogoRig r;
    r.w.frames(1);
    r.pointAt(10);
    r.w.engine->press(r.spinner);
    r.w.frames(1);
    const float rotAtPress = r.logo.rot;
    r.w.clearEvents();
    struct Step {
        float relative;
        float logoAngle;
        bool backSound;
    };
    // A step is due 30 degrees from where the last one happened, and that pointer angle becomes
    // the new reference. After the step at 62, 40 is 22 back and does nothing, while 31 is 31 back
    // and steps down. Were the reference 60, 31 would be 29 back and no step.
    const Step drag[] = {{31, 90, true},   {62, 135, true}, {70, 135, false},
                         {40, 135, false}, {31, 90, true},  {0, 45, true}};
    for (const Step& s : drag) {
        SCOPED_TRACE(s.relative);
        r.w.clearEvents();
        r.pointAt(10 + s.relative);
        r.w.frames(1);
        EXPECT_EQ(r.logo.oldStepLogoAzimuth, s.logoAngle);
        EXPECT_NEAR(r.logoGear.localEulerAngles().y, s.logoAngle, 1e-3);
        EXPECT_EQ(r.backSounds(), s.backSound ? 1 : 0);
    }
    // The spinner followed the finger back to where the drag began.
    EXPECT_NEAR(r.logo.rot, rotAtPress, 1e-3);
    r.w.engine->release(true);
    r.w.frames(1);
    EXPECT_EQ(r.controller.LogoGearAngle, 45);
}

TEST(AutoRotate, CrossingStraightLeftOfTheCentreCountsAsAStepTheOtherWay) {
    LogoRig r;
    r.w.frames(1);
    r.pointAt(170);
    r.w.engine->press(r.spinner);
    r.w.frames(1);
    r.pointAt(-170);  // 20 degrees on, but the angle jumps by -340
    r.w.frames(1);
    // One step down from 45, however large the jump.
    EXPECT_EQ(r.logo.oldStepLogoAzimuth, 0);
}

TEST(AutoRotate, ReleaseWithoutAStepStillStoresTheAngleAndLogs) {
    LogoRig r;
    r.w.frames(1);
    r.w.engine->press(r.spinner);
    r.w.frames(1);
    r.w.clearEvents();
    r.w.engine->release(true);
    r.w.frames(1);
    EXPECT_FALSE(r.logo.mouseDown);
    EXPECT_EQ(r.controller.LogoGearAngle, 45);
    EXPECT_EQ(r.w.logLines(), std::vector<std::string>{"VVV::: AutoRotate:OnMouseUp();"});
}

TEST(AutoRotate, RestoredAngleTurnsTheLogoGearKeepingItsTilt) {
    LogoRig r;
    r.logoGear.setLocalEulerAngles({20, 0, 0});
    r.w.frames(1);
    r.logo.setWidgetLogoAzimuth(270);
    const Vec3 e = r.logoGear.localEulerAngles();
    EXPECT_NEAR(e.x, 20, 1e-3);
    EXPECT_NEAR(e.y, 270, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST(AutoRotate, FreeSpinStaysInOneTurnAndKeepsItsStep) {
    LogoRig r;
    // As after hours of spinning without wrapping: single precision has no half degrees left.
    r.logo.rot = 1.0e7f;
    r.w.frames(1);
    const float first = r.logo.rot;
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 360);
    for (int i = 1; i <= 800; ++i) {
        r.w.frames(1);
        ASSERT_GE(r.logo.rot, 0);
        ASSERT_LT(r.logo.rot, 360);
        // Each frame takes off half a degree. 800 frames make 400 degrees, so the spin passes zero
        // at least once and the last difference is 40.
        ASSERT_NEAR(wrap360(first - r.logo.rot), std::fmod(0.5f * float(i), 360.0f), 1e-2) << i;
    }
    EXPECT_NEAR(r.spinner.localEulerAngles().y, r.logo.rot, 1e-3);
}

}  // namespace
}  // namespace cruscotto
