// App buttons: press states, long press, taps on bound and promotion buttons, and launching
// through the package manager.
#include <gtest/gtest.h>

#include <set>

#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Presses, holds and releases one app button in a three-app Android world and compares the exact
// list of events that follows, together with the launcher's flags and the controller's selector
// state. The hold tests count time in whole frames of dt, so a frame count stands for a known
// duration. The launch cases bypass the button and call the controller directly, varying the
// platform, the package and how the package manager answers.
constexpr double dt = 0.25;  // exact in binary, so hold times compare exactly

struct Button {
    Button() {
        onAndroid(w);
        addApps(w, icons, 3);
        c = &addController(w);
        b = &addAppButton(w, 0);
        addSelectorPanel(w);
        w.frames(1, dt);
        // Start-up fills the first selector page and plays the launch clip with it; left in the
        // list, that sound would break the exact event comparisons below.
        w.clearEvents();
    }
    // Press, hold for `frames` frames after the one that takes the press time, release.
    void hold(int frames) {
        w.engine->press(w.scene().require("Cylinder_0"));
        // The extra frame is the one that notes when the press began, so hold(5) steps six frames
        // but counts as 5 x 0.25 = 1.25 s.
        w.frames(1 + frames, dt);
        w.engine->release(false);
        // The launcher sees the release in this frame; without it the tap would not have been
        // acted on yet.
        w.frames(1, dt);
    }
    HeadlessWorld w;
    TempDir icons;
    CameraAnimator* c;
    AppLauncher* b;
};

struct HoldCase {
    int frames;
    bool longPress;
};

class Hold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Hold, ATapStartsTheAppAndAHoldPastTheThresholdHandsTheButtonOver) {
    Button t;
    // A new button carries a store link, so it needs a real package before a tap can launch an
    // app.
    t.b->AppPackageName = "app.1";
    t.hold(GetParam().frames);
    if (GetParam().longPress) {
        // The sound is heard for a long press too; what tells it from a tap is the absent launch
        // event and the open selector.
        EXPECT_EQ(t.w.events(), std::vector<std::string>{"sound: launch 0.7"});
        EXPECT_TRUE(t.c->AppSelectorOpenng);
        EXPECT_EQ(t.c->ButtontoConfigure, &t.w.scene().require("Cylinder_0"));
    } else {
        EXPECT_EQ(t.w.events(), (std::vector<std::string>{"sound: launch 0.7", "launch: app.1"}));
        EXPECT_FALSE(t.c->AppSelectorOpenng);
        EXPECT_EQ(t.c->ButtontoConfigure, nullptr);
    }
    // Set after a tap as well as after a hold: it marks the press as used up, not that the press
    // was long.
    EXPECT_TRUE(t.b->LongPressExecuted);
    EXPECT_FALSE(t.b->mouseDown);
}

// With 0.25 s frames: 4 frames is a hold of exactly the 1 s threshold, which is still a tap.
INSTANTIATE_TEST_SUITE_P(Frames, Hold,
                         ::testing::Values(HoldCase{0, false}, HoldCase{3, false},
                                           HoldCase{4, false}, HoldCase{5, true},
                                           HoldCase{12, true}));

TEST(AppLauncher, APromotionButtonOpensItsStorePageWithoutASound) {
    Button t;
    ASSERT_EQ(t.b->AppPackageName.rfind("market://details?id=", 0), 0u);
    t.hold(1);
    EXPECT_EQ(t.w.events(), std::vector<std::string>{"open-url: " + t.b->AppPackageName});
}

TEST(AppLauncher, AReleaseWhileADashboardControlIsHeldStartsNothingAndUsesThePressUp) {
    Button t;
    t.b->AppPackageName = "app.1";
    t.w.engine->press(t.w.scene().require("Cylinder_0"));
    t.w.frames(1, dt);
    // Raised between press and release, so the press itself is taken normally and the release is
    // what finds the control held.
    t.c->GUI_BUTTON_DOWN = true;
    t.w.engine->release(true);
    // Ten frames are 2.5 s, well past the 1 s threshold, so a press that was still counting would
    // have opened the selector by now.
    t.w.frames(10, dt);
    EXPECT_TRUE(t.w.events().empty()) << ::testing::PrintToString(t.w.events());
    EXPECT_TRUE(t.b->LongPressExecuted);
    EXPECT_FALSE(t.c->AppSelectorOpenng);
}

TEST(AppLauncher, EveryButtonStartsAsAPromotionOfOneOfTheFourApps) {
    HeadlessWorld w;
    addController(w);
    std::vector<AppLauncher*> buttons;
    for (int k = 0; k < 64; ++k) buttons.push_back(&addAppButton(w, k));
    w.frames(1);
    const auto& promoted = w.platform.config.promotedApps;
    std::set<int> drawn;
    for (int k = 0; k < 64; ++k) {
        const AppLauncher& b = *buttons[size_t(k)];
        ASSERT_GE(b.casualAds, 0);
        ASSERT_LT(b.casualAds, 4);
        drawn.insert(b.casualAds);
        // One number selects both the store link and the picture, so the two must agree for each
        // button.
        EXPECT_EQ(b.AppPackageName, "market://details?id=" + promoted[size_t(b.casualAds)]);
        EXPECT_EQ(b.AppName, "");
        auto tex =
            w.scene().require("Cylinder_" + std::to_string(k)).renderer()->material.mainTexture;
        ASSERT_TRUE(tex) << "the generated promotion pictures are in the build's assets";
        EXPECT_EQ(tex->name(), "AutoPubblicita/ico" + std::to_string(b.casualAds));
    }
    // If the draw is even, 64 buttons miss one of the four values with a chance of about 4 x
    // 0.75^64, or 4 in 100 million.
    EXPECT_EQ(drawn.size(), 4u);
}

struct LaunchCase {
    const char* name;
    bool android;
    const char* package;
    char flag;  // 'n' no launch intent, 't' the package manager throws
    std::vector<std::string> events;
};

class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, GoesThroughThePackageManagerAndReleasesItsHandles) {
    const LaunchCase& p = GetParam();
    Button t;
    // Switched after the fixture has started up on Android, so the catalogue is already built and
    // the launch call alone meets the other platform.
    if (!p.android) t.w.platform.device.setPlatform(PlatformId::linux);
    // The flags go on app.1, so they matter just to the cases that launch that package; a flag of
    // 0 leaves both off.
    auto& app = t.w.platform.packages.apps[1];
    app.noLaunchIntent = p.flag == 'n';
    app.launchThrows = p.flag == 't';
    t.c->LauncheApp(p.package);
    EXPECT_EQ(t.w.events(), p.events);
    // Checked for every case, so the paths that fail or throw must give back their handles as the
    // successful one does.
    EXPECT_EQ(t.w.platform.bridge.liveReferences(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Launch,
    ::testing::Values(
        LaunchCase{"Starts", true, "app.1", 0, {"sound: launch 0.7", "launch: app.1"}},
        LaunchCase{"NotOnAndroid", false, "app.1", 0, {"sound: launch 0.7"}},
        LaunchCase{"NoLaunchIntent",
                   true,
                   "app.1",
                   'n',
                   {"sound: launch 0.7", "log: VVV::: Starting App Failed: app.1"}},
        LaunchCase{"RemovedPackage",
                   true,
                   "gone.app",
                   0,
                   {"sound: launch 0.7", "log: VVV::: Starting App Failed: gone.app"}},
        LaunchCase{"EmptyCellWasBound",
                   true,
                   "",
                   0,
                   {"sound: launch 0.7", "log: VVV::: Starting App Failed: "}},
        LaunchCase{"PackageManagerThrows",
                   true,
                   "app.1",
                   't',
                   {"sound: launch 0.7",
                    "log: VVV::: Starting App Failed: app.1 java.lang.SecurityException: not "
                    "allowed to start app.1",
                    "open-url: https://f-droid.org/"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppLauncher, SetAppPackageNameSetsTheThreeFields) {
    Button t;
    t.b->setAppPackageName("Maps", "app.2", 2);
    EXPECT_EQ(t.b->AppName, "Maps");
    EXPECT_EQ(t.b->AppPackageName, "app.2");
    EXPECT_EQ(t.b->index, 2);
}

}  // namespace
}  // namespace cruscotto
