// The name under each app button: what a tap starts, following the button's binding.
#include "launcher/app_button_caption.hpp"

#include <gtest/gtest.h>

#include "core/settings_record.hpp"
#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Puts one app button and its caption into a small world and checks the caption text after each
// change of the button's binding. The platform, the two registered apps, the controller, the
// button and the caption are all in place before a test runs its first frame. A binding then
// changes through the controller, by writing the launcher's package directly, or from a settings
// file, and shown() reads back what the caption made of it.
struct Captioned {
    explicit Captioned(bool desktop) {
        if (desktop)
            onLinuxDesktop(w);
        else
            onAndroid(w);
        addDesktopApp(w, icons, "maps.desktop", "Maps", {"Utility", "Maps"});
        addDesktopApp(w, icons, "writer.desktop", "LibreOffice Writer", {"Office"});
        c = &addController(w);
        b = &addAppButton(w, 0);
        SceneObject& caption = w.add("CylinderName_0");
        TextMesh& t = caption.addTextMesh();
        // With a size of 0.42 and a minimum of 0.41 there is hardly room to shrink, so a name
        // wider than 1.5 must lose letters instead, as the long Writer name does.
        t.style.size = 0.42f;
        t.style.minSize = 0.41f;
        t.style.maxWidth = 1.5f;
        w.attach<AppButtonCaption>(caption).button = &w.scene().require("Cylinder_0");
        addSelectorPanel(w);
    }
    std::string shown() { return w.scene().require("CylinderName_0").textMesh()->text; }
    HeadlessWorld w;
    TempDir icons;
    CameraAnimator* c;
    AppLauncher* b;
};

TEST(AppButtonCaption, OnALinuxDesktopNamesThePromotedAppAndThenTheBoundOne) {
    Captioned t(true);
    t.w.frames(1);
    EXPECT_EQ(t.shown(), "Maps");
    t.c->setButtonToConfigure(&t.w.scene().require("Cylinder_0"));
    t.c->ConfigureButton("writer.desktop", nullptr);
    t.w.frames(1);
    EXPECT_EQ(t.shown(), "Libre\u2026") << "fitted under the button";
    t.c->ConfigureButton("", nullptr);
    t.w.frames(1);
    EXPECT_EQ(t.shown(), "") << "an empty cell bound: nothing to name";
}

TEST(AppButtonCaption, OnAndroidAStoreLinkHasNoNameAndABindingHasItsLabel) {
    Captioned t(false);
    t.w.frames(1);
    ASSERT_EQ(t.b->AppPackageName.rfind("market://", 0), 0u);
    EXPECT_EQ(t.shown(), "");
    t.b->AppPackageName = "maps.desktop";
    t.w.frames(1);
    EXPECT_EQ(t.shown(), "Maps");
}

TEST(AppButtonCaption, ARestoredBindingIsNamedOnTheFirstFrame) {
    Captioned t(true);
    SettingsRecord stored;
    stored.packages[0] = "maps.desktop";
    // Stored before the first frame runs, because the test expects that very frame to restore the
    // binding and name it.
    t.w.writeSettings(stored.toLines());
    t.w.frames(1);
    EXPECT_EQ(t.b->AppPackageName, "maps.desktop");
    EXPECT_EQ(t.shown(), "Maps");
}

}  // namespace
}  // namespace cruscotto
