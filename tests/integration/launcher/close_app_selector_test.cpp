// Closing the app selector without choosing, on a Linux desktop: its close control, and a tap
// beside the panel on the backdrop. Android keeps the panel that closes only on a cell.
#include "launcher/close_app_selector.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;

constexpr double dt = 0.25;

struct Open {
    explicit Open(bool desktop) {
        if (desktop)
            onLinuxDesktop(w);
        else
            onAndroid(w);
        addApps(w, icons, 3);
        c = &addController(w);
        b = &addAppButton(w, 0);
        addSelectorPanel(w);
        addSelectorClose(w);
        w.frames(1, dt);
        b->AppPackageName = "app.2";
        // A long press hands the button over and slides the panel in.
        w.engine->press(w.scene().require("Cylinder_0"));
        w.frames(6, dt);
        w.engine->release(true);
        w.frames(1, dt);
        opening = c->AppSelectorOpenng;
        // Arrived: a single button would take thousands of frames to bring it in.
        obj("AppPlaneGui").setLocalPosition({0, 0.23f, 0.66f});
        c->AppSelectorOpenng = false;
        w.frames(1, dt);
        w.clearEvents();
    }
    bool opening = false;
    SceneObject& obj(const char* name) { return w.scene().require(name); }
    float panelX() { return obj("AppPlaneGui").localPosition().x; }
    void pressOn(const char* name) {
        w.engine->press(obj(name));
        w.frames(1, dt);
    }
    void releaseOn() {
        w.engine->release(true);
        w.frames(1, dt);
    }
    HeadlessWorld w;
    TempDir icons;
    CameraAnimator* c;
    AppLauncher* b;
};

class Dismiss : public ::testing::TestWithParam<const char*> {};

TEST_P(Dismiss, SlidesThePanelOutBindingNothing) {
    Open o(true);
    ASSERT_TRUE(o.opening);
    EXPECT_TRUE(o.obj("SelectorBackdrop").activeSelf()) << "laid over the dashboard";
    EXPECT_TRUE(o.obj("SelectorClose").activeInHierarchy());
    o.pressOn(GetParam());
    EXPECT_TRUE(o.c->AppSelectorClosing);
    EXPECT_LT(o.panelX(), 0);
    EXPECT_FALSE(o.c->AppSelectorOpenng);
    EXPECT_FALSE(o.obj("SelectorBackdrop").activeSelf()) << "out of the way at once";
    EXPECT_EQ(o.w.events(), std::vector<std::string>{"sound: back 0.7"});
    EXPECT_EQ(o.b->AppPackageName, "app.2");
    EXPECT_FALSE(std::filesystem::exists(o.w.settingsPath())) << "nothing bound, nothing saved";
    o.releaseOn();
    o.w.frames(400, dt);
    EXPECT_LE(o.panelX(), -4.5f);
    EXPECT_FALSE(o.c->AppSelectorClosing);
    EXPECT_FALSE(o.obj("SelectorBackdrop").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Linux, Dismiss, ::testing::Values("SelectorClose", "SelectorBackdrop"));

TEST(CloseAppSelector, OnAndroidThePanelClosesOnlyOnACell) {
    Open o(false);
    ASSERT_TRUE(o.opening);
    EXPECT_FALSE(o.obj("SelectorClose").activeSelf());
    EXPECT_FALSE(o.obj("SelectorBackdrop").activeSelf());
    o.pressOn("SelectorClose");
    o.releaseOn();
    o.pressOn("SelectorBackdrop");
    o.releaseOn();
    EXPECT_TRUE(o.w.events().empty()) << ::testing::PrintToString(o.w.events());
    EXPECT_FALSE(o.c->AppSelectorClosing);
}

TEST(CloseAppSelector, TheBackdropStaysAwayWhileThePanelIsParked) {
    Open o(true);
    o.pressOn("SelectorClose");
    o.releaseOn();
    o.w.frames(400, dt);
    ASSERT_LE(o.panelX(), -4.5f);
    o.w.clearEvents();
    // A tap on the dashboard reaches it again.
    o.w.tap(o.obj("Cylinder_0"));
    EXPECT_EQ(o.w.events(), (std::vector<std::string>{"sound: launch 0.7", "launch: app.2"}));
    EXPECT_FALSE(o.obj("SelectorBackdrop").activeSelf());
}

}  // namespace
}  // namespace cruscotto
