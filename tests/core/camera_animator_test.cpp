/*
 * Drives the page carousel without a display: a press moves a counter, the counter sets a target
 * angle in steps of 45 degrees, and later frames ease the shown angle toward it. The fixture
 * builds a small scene by hand, and the tests act on it through taps or by writing the
 * controller's public fields. Many run one frame first, because that frame completes the restore,
 * which would otherwise mix with the step under test.
 */
#include "core/camera_animator.hpp"

#include <gtest/gtest.h>

#include "core/ads_controller.hpp"
#include "core/animate_forward.hpp"
#include "displays/digit_controller.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

// The smallest dashboard the carousel needs: the controller with its audio source, the page
// digit, the two page buttons and the advertising hook.
class Carousel : public ::testing::Test {
protected:
    Carousel() {
        w.attach<AdsController>(w.add("AdsHook"));
        auto& gear = w.add("AppGear");
        gear.addAudioSource();
        c = &w.attach<CameraAnimator>(gear);
        c->forwardAudio = std::make_shared<AudioClip>(AudioClip{"forward"});
        c->backAudio = std::make_shared<AudioClip>(AudioClip{"back"});
        c->launchAudio = std::make_shared<AudioClip>(AudioClip{"launch"});
        digit = &w.addDigit("DIGIT_PAGE_NUM");
        for (const char* name : {"ForwardButton", "RewindButton"}) {
            auto& b = w.add(name);
            b.pressSensitive = true;
            w.attach<AnimateForward>(b);
        }
    }
    // The carousel's clips; the launch clip of the selector's start-up page is not one of them.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (auto& e : w.events())
            if (e.rfind("sound: ", 0) == 0 && e != "sound: launch 0.7") out.push_back(e.substr(7));
        return out;
    }
    std::string page() const { return w.shown(*digit); }

    HeadlessWorld w;
    CameraAnimator* c;
    SceneObject* digit;
};

TEST_F(Carousel, StartsAtRestOnPageEightWithoutASettingsFile) {
    w.scene().require("AppGear").setLocalEulerAngles({10, 0, 0});
    w.frames(3);
    EXPECT_EQ(CameraAnimator::getInstance(), c);
    EXPECT_TRUE(c->solouna);
    EXPECT_EQ(c->degreeAngle, 0.0f);
    EXPECT_EQ(page(), "8");
    EXPECT_NEAR(w.scene().require("AppGear").localEulerAngles().x, 10, 1e-3)
        << "rotation left as the scene set it";
}

// Forward means falling angles, so the way from 0 to 90 leads down from 360. Each step is a tenth
// of the plain difference: 90 / 10 = 9 gives 360 - 9 = 351, then (351 - 90) / 10 = 26.1 gives
// 324.9.
TEST_F(Carousel, RestoredNinetyTurnsForwardThroughThreeSixty) {
    c->nextAngle = 90;
    w.frames(1);
    EXPECT_EQ(c->degreeAngle, 351.0f);
    EXPECT_EQ(page(), "6");
    w.frames(1);
    EXPECT_NEAR(c->degreeAngle, 324.9f, 1e-4);
    for (int i = 0; i < 300; ++i) {
        float before = c->degreeAngle;
        w.frames(1);
        // Equality is allowed because close to 90 the step gets too small to change a float, and
        // the angle then stays just above the target.
        ASSERT_LE(c->degreeAngle, before) << "approaches 90 from above";
        ASSERT_GT(c->degreeAngle, 90.0f);
    }
}

TEST_F(Carousel, EightForwardPressesWalkThePagesAndComeBackToZero) {
    w.frames(1);
    // The page is 8 - angle / 45, so 315 shows 1 and 0 shows 8. The counter falls to -7 and
    // returns to 0 on the eighth press instead of reaching -8.
    const float angles[] = {315, 270, 225, 180, 135, 90, 45, 0};
    const char* pages[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (int i = 0; i < 8; ++i) {
        w.tap(w.scene().require("ForwardButton"));
        EXPECT_EQ(c->pageNum, i == 7 ? 0 : -(i + 1));
        EXPECT_EQ(c->nextAngle, angles[i]);
        EXPECT_EQ(page(), pages[i]);
    }
    // One click per press, the forward clip, since the press silences the step's own clip.
    EXPECT_EQ(sounds(), std::vector<std::string>(8, "forward 0.7"));
    auto logs = w.logLines();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "VVV::: CameraAnimator:Animate();"), 8);
}

// The target comes from the counter, not from the restored angle: one forward press gives -1 and
// so 315, not 180 - 45 = 135. Two rewinds then give 0 and 1, hence 45.
TEST_F(Carousel, AfterARestartTheCounterStartsAtZeroWhateverTheRestoredPage) {
    c->nextAngle = 180;
    w.frames(1);
    w.tap(w.scene().require("ForwardButton"));
    EXPECT_EQ(c->nextAngle, 315.0f);
    w.tap(w.scene().require("RewindButton"));
    w.tap(w.scene().require("RewindButton"));
    EXPECT_EQ(c->nextAngle, 45.0f);
    EXPECT_EQ(page(), "7");
}

TEST_F(Carousel, BackwardFrom315SnapsToZeroOnTheSecondFrame) {
    c->nextAngle = 315;
    c->degreeAngle = 315;
    c->pageNum = -1;
    w.frames(1);
    c->Animate(-1);
    EXPECT_EQ(c->nextAngle, 0.0f);
    w.frames(1);
    EXPECT_EQ(c->degreeAngle, 346.5f);
    w.frames(1);
    EXPECT_EQ(c->degreeAngle, 0.0f);
    EXPECT_EQ(w.scene().require("AppGear").localEulerAngles().x, 0.0f);
}

// Each frame takes off a tenth of what is left (45, 40.5, 36.45), and floats get finer toward
// zero, so the angle does not stall here.
TEST_F(Carousel, ForwardFrom45ShrinksTowardZeroAndNeverSnaps) {
    c->nextAngle = 45;
    c->degreeAngle = 45;
    c->pageNum = 1;
    w.frames(1);
    c->Animate(1);
    for (int i = 0; i < 200; ++i) {
        float before = c->degreeAngle;
        w.frames(1);
        ASSERT_LT(c->degreeAngle, before);
        ASSERT_GT(c->degreeAngle, 0.0f);
    }
}

// Floats near 315 lie about 0.00003 apart, so once a tenth of the gap is less than half of that,
// adding it changes nothing.
TEST_F(Carousel, RestsAFewUlpsShortOfANonzeroTargetSoHoldingNeverRepeats) {
    w.frames(1);
    w.engine->press(w.scene().require("ForwardButton"));
    w.frames(2000);
    EXPECT_EQ(c->nextAngle, 315.0f);
    EXPECT_NE(c->degreeAngle, 315.0f);
    EXPECT_NEAR(c->degreeAngle, 315.0f, 1e-3);
    EXPECT_EQ(c->pageNum, -1) << "no repeat while the angle has not exactly reached its target";
    EXPECT_EQ(sounds().size(), 1u);
    w.engine->release(true);
    w.frames(1);
    EXPECT_FALSE(c->centerForwardPressed);
    EXPECT_FALSE(c->GUI_BUTTON_DOWN);
}

TEST_F(Carousel, HoldToRepeatStepsOnlyAtExactEquality) {
    w.frames(1);
    // Setting the flag directly bypasses the press with its sound and its own step, so the step
    // seen next comes from the hold check alone.
    c->centerForwardPressed = true;  // held, at rest at angle 0
    w.frames(1);
    EXPECT_EQ(c->nextAngle, 315.0f) << "a silent further step in the last direction";
    EXPECT_TRUE(sounds().empty());
}

TEST_F(Carousel, BoundGoOnAndGoBackPlayTheirClipAndTheStepsOwn) {
    w.frames(1);
    auto& forward = w.scene().require("ForwardButton").component<AnimateForward>();
    forward.GoOn();
    forward.GoBack();
    EXPECT_EQ(sounds(),
              (std::vector<std::string>{"forward 0.7", "forward 0.7", "forward 0.7", "back 0.7"}));
}

TEST_F(Carousel, PlaySoundByIndex) {
    w.frames(1);
    struct {
        int idx;
        const char* clip;
    } cases[] = {{2, "back 0.7"}, {0, "forward 0.7"}, {1, "forward 0.7"}, {7, "forward 0.7"}};
    for (auto& k : cases) {
        w.clearEvents();
        c->PlaySound(k.idx);
        EXPECT_EQ(sounds(), std::vector<std::string>{k.clip}) << k.idx;
    }
}

TEST_F(Carousel, APageOutsideTheDigitsRangeShowsBlankAndTheRestoreCompletes) {
    for (float angle : {405.0f, -90.0f}) {
        c->nextAngle = angle;
        // Clearing the flag makes the next frame restore again. 405 gives page 8 - 9 = -1 and -90
        // gives 8 + 2 = 10, and one digit can show neither.
        c->solouna = false;
        w.frames(1);
        EXPECT_TRUE(c->solouna);
        EXPECT_EQ(page(), "off");
    }
}

TEST_F(Carousel, AdvertisingHookRegistersWithItsPlacements) {
    w.frames(1);
    EXPECT_NE(AdsController::GetInstance(), nullptr);
    EXPECT_EQ(AdsController::GetInstance()->video_ad, "rewardedVideo");
    EXPECT_EQ(AdsController::GetInstance()->banner_ad, "banner");
    EXPECT_EQ(AdsController::GetInstance()->store_id, "cruscotto-store");
}

}  // namespace
}  // namespace cruscotto
