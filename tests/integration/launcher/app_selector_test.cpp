// The app selector panel: paging through the catalogue, labels, choosing a cell and the two
// motions of the panel.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings_record.hpp"
#include "engine/text_fit.hpp"
#include "launcher/app_selector_title.hpp"
#include "launcher/next_page.hpp"
#include "platform/files/file_storage.hpp"
#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Exercises the selector panel: 23 cells showing one page of the app catalogue, the labels under
// them, the binding made by choosing a cell, and the panel's slides in and out. The constructor
// sets up apps, controller, buttons and panel but runs no frame, so a test can still alter labels
// or styles before start-up reads them and shows page 0. The controller holds the state the parts
// share: the page index, the button waiting to be configured, and the opening and closing flags
// that later frames act on.
struct Selector {
    explicit Selector(int apps, int buttons = 1, bool desktop = false) {
        if (desktop)
            onLinuxDesktop(w);
        else
            onAndroid(w);
        addApps(w, icons, apps);
        c = &addController(w);
        // A texture of its own lets a test tell the desktop's emptying cell from one that shows
        // textureDefault.
        c->textureClearCell = std::make_shared<Texture>("clear-cell");
        for (int k = 0; k < buttons; ++k) addAppButton(w, k);
        addSelectorPanel(w);
    }
    // The packages the cells show, "" for an empty cell.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int i = 0; i < 23; ++i)
            out.push_back(w.scene()
                              .require("Cube (" + std::to_string(i) + ")")
                              .component<AppSelection>()
                              .appPackage);
        return out;
    }
    // Works out the expected page by arithmetic, apart from the controller: cell i of page p holds
    // entry 23 * p + i. For page 1 of 25 apps, cells 0 and 1 give app.23 and app.24, and cell 2
    // asks for entry 25, which is past the end and so empty.
    std::vector<std::string> page(int p, int apps) {
        std::vector<std::string> out;
        for (int i = 0; i < 23; ++i)
            out.push_back(23 * p + i < apps ? "app." + std::to_string(23 * p + i) : "");
        return out;
    }
    HeadlessWorld w;
    TempDir icons;
    CameraAnimator* c;
};

struct PagingCase {
    const char* name;
    int apps;
    // After the start-up call: each call's direction, the page it shows, the index after it.
    std::vector<std::array<int, 3>> calls;
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, ShowsThePageAtTheIndexThenStepsItWithWrapAround) {
    const PagingCase& p = GetParam();
    Selector s(p.apps);
    s.w.frames(1);
    EXPECT_EQ(s.shown(), s.page(0, p.apps)) << "start-up shows page 0";
    // The index names the page the next call will show, not the one on display. It moves to 1 once
    // there are 23 apps; with fewer, page 0 is the sole page and the step wraps back to it.
    EXPECT_EQ(s.c->appSelectorPageIndex, p.apps >= 23 ? 1 : 0);
    for (size_t n = 0; n < p.calls.size(); ++n) {
        auto [direction, shows, indexAfter] = p.calls[n];
        // The page at the index is shown before the index moves, so a change of direction takes
        // effect one call late: with page 1 on display and the index at 2, a call with -1 still
        // shows page 2 and then leaves the index at 1.
        s.c->NextAppSelectorPage(direction);
        EXPECT_EQ(s.shown(), s.page(shows, p.apps)) << "call " << n;
        EXPECT_EQ(s.c->appSelectorPageIndex, indexAfter) << "call " << n;
    }
}

// The highest page is the app count divided by 23, rounded down, so an exact multiple such as 46
// gets an empty last page. Stepping back from index 0 wraps to that page: in Fifty, the third call
// shows page 0 and leaves the index at 2.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, Paging,
    ::testing::Values(PagingCase{"NoApps", 0, {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}}},
                      // Page 2 holds 0 entries of 46, and 4 entries and 19 empty cells of 50.
                      PagingCase{"FortySix", 46, {{1, 1, 2}, {1, 2, 0}, {1, 0, 1}}},
                      PagingCase{"Fifty", 50, {{1, 1, 2}, {1, 2, 0}, {-1, 0, 2}, {-1, 2, 1}}},
                      PagingCase{"BackFromTheSecondPage", 50, {{1, 1, 2}, {-1, 2, 1}, {-1, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Selector, EmptyCellsShowTheEmptyCellTextureAndNoLabel) {
    Selector s(50);
    s.w.frames(1);
    s.c->NextAppSelectorPage(1);
    s.c->NextAppSelectorPage(1);  // page 2: entries 46..49
    // Page 2 starts at entry 46, so cell 3 holds the last entry, 49, and cell 4 is the first empty
    // one.
    auto& cube = s.w.scene().require("Cube (4)");
    EXPECT_EQ(cube.renderer()->material.mainTexture, s.c->textureDefault);
    EXPECT_EQ(cube.component<AppSelection>().texture, s.c->textureDefault);
    EXPECT_EQ(s.w.scene().require("AppNameText (4)").textMesh()->text, "");
    auto& full = s.w.scene().require("Cube (3)");
    EXPECT_EQ(full.renderer()->material.mainTexture, (*s.c->installedApps)[49].icon);
    EXPECT_EQ(s.w.scene().require("AppNameText (3)").textMesh()->text, "App 49");
}

TEST(Selector, OnALinuxDesktopAnEmptyCellSaysThatItEmptiesTheButton) {
    Selector s(2, 1, true);
    s.w.frames(1);
    // Two apps fill cells 0 and 1, which makes this the first empty cell.
    auto& cube = s.w.scene().require("Cube (2)");
    EXPECT_EQ(cube.renderer()->material.mainTexture, s.c->textureClearCell);
    EXPECT_EQ(s.w.scene().require("AppNameText (2)").textMesh()->text, "Empty");
    EXPECT_EQ(s.w.scene().require("AppNameText (1)").textMesh()->text, "App 1");
    // Chosen, it leaves the button bound to nothing, wearing the "+" that offers binding.
    s.c->ButtontoConfigure = &s.w.scene().require("Cylinder_0");
    s.w.engine->press(cube);
    s.w.frames(1);
    EXPECT_EQ(s.w.scene().require("Cylinder_0").component<AppLauncher>().AppPackageName, "");
    EXPECT_EQ(s.w.scene().require("Cylinder_0").renderer()->material.mainTexture,
              s.c->textureDefault);
}

TEST(Selector, TheTitleNamesTheButtonBeingSetByItsAppOrItsNumber) {
    Selector s(3, 3, true);
    SceneObject& title = s.w.add("SelectorTitle");
    title.addTextMesh();
    s.w.attach<AppSelectorTitle>(title);
    s.w.frames(1);
    EXPECT_EQ(title.textMesh()->text, "") << "no button handed over yet";
    const auto longPress = [&](int k) {
        s.w.engine->press(s.w.scene().require("Cylinder_" + std::to_string(k)));
        // One frame takes the press time and five more add 1.25 s, past the 1 s long-press
        // threshold.
        s.w.frames(6, 0.25);
        s.w.engine->release(false);
        s.w.frames(1, 0.25);
    };
    // Bound to nothing (this desktop's apps suit no car, so the buttons offer them by label).
    s.w.scene().require("Cylinder_2").component<AppLauncher>().AppPackageName = "";
    longPress(2);
    // The title counts from one, so Cylinder_2 appears as Button 3.
    EXPECT_EQ(title.textMesh()->text, "Choose the app for: Button 3");
    longPress(1);
    EXPECT_EQ(title.textMesh()->text, "Choose the app for: Button 2") << "a promotion is no app";
    // No new long press is needed: Cylinder_1 is still the button being set, so this cell binds
    // app.0 to it and the title changes from its number to the app's label.
    s.w.engine->press(s.w.scene().require("Cube (0)"));
    s.w.frames(1);
    EXPECT_EQ(title.textMesh()->text, "Choose the app for: App 0") << "it follows the binding";
}

struct LabelCase {
    const char* label;
    const char* shown;
};

class Labels : public ::testing::TestWithParam<LabelCase> {};

// The limit and the cut differ on purpose of the rule: 15 units stay whole, while 16 drop to 14.
TEST_P(Labels, SixteenUtf16UnitsOrMoreAreCutToFourteen) {
    Selector s(1);
    // Changed before the first frame, since that is when the catalogue reads the labels.
    s.w.platform.packages.apps[0].label = GetParam().label;
    s.w.frames(1);
    EXPECT_EQ(s.w.scene().require("AppNameText (0)").textMesh()->text, GetParam().shown);
}

// Accented letters show that units are counted, not bytes: "Città di Torino" is 15 units but 16
// bytes in UTF-8, and it must stay whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, Labels,
    ::testing::Values(LabelCase{"Navigazione GPS", "Navigazione GPS"},
                      LabelCase{"Navigazione GPS!", "Navigazione GP"},
                      LabelCase{"Città di Torino", "Città di Torino"},
                      LabelCase{"Città di Torino!", "Città di Torin"},
                      // The 14th unit is half of a surrogate pair: the whole character goes.
                      LabelCase{"ABCDEFGHIJKLM\xF0\x9F\x98\x80X", "ABCDEFGHIJKLM"},
                      LabelCase{"", ""}));

struct FitCase {
    bool linuxDesktop;
    const char* label;
    const char* shown;
    bool smaller;  // drawn below the cell's full size
};

class LabelFit : public ::testing::TestWithParam<FitCase> {};

// After the cut to 14, a label fits its cell: smaller type, and on a Linux desktop no smaller
// than the cell's minimum, cut with an ellipsis where that is not enough.
TEST_P(LabelFit, TheCutLabelFitsItsCell) {
    const FitCase& p = GetParam();
    Selector s(1);
    // The world was set up as Android and just this flag changes, so the label still comes from
    // the package manager while the fitting follows the desktop rule.
    s.w.platform.device.linuxDesktop = p.linuxDesktop;
    s.w.platform.packages.apps[0].label = p.label;
    TextStyle& style = s.w.scene().require("AppNameText (0)").requireTextMesh().style;
    style.size = 0.42f;
    style.minSize = 0.41f;
    style.maxWidth = 2.6f;
    s.w.frames(1);
    const TextMesh& t = *s.w.scene().require("AppNameText (0)").textMesh();
    EXPECT_EQ(t.text, p.shown);
    EXPECT_EQ(t.style.size < 0.42f, p.smaller) << t.style.size;
    // The measured width is for type of size 1, so multiplying by the drawn size gives the width
    // to hold against the cell's 2.6.
    EXPECT_LE(sansLineWidth(t.text.get()) * t.style.size, 2.6f);
    if (p.linuxDesktop) {
        EXPECT_GE(t.style.size, 0.41f);
    }
}

// The long name is first cut to the 14 units "ImageMagick (c". Android then shrinks the type until
// all of them fit; the desktop may not go below 0.41, so it drops to ten letters and an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Cells, LabelFit,
    ::testing::Values(FitCase{true, "Maps", "Maps", false},
                      FitCase{true, "Rhythmbox", "Rhythmbox", false},
                      FitCase{true, "ImageMagick (color depth q16)", "ImageMagic\u2026", true},
                      FitCase{false, "ImageMagick (color depth q16)", "ImageMagick (c", true},
                      FitCase{false, "Maps", "Maps", false}));

TEST(Selector, ChoosingACellBindsItsAppToTheHeldButtonSavesAndSlidesThePanelOut) {
    Selector s(3);
    s.w.frames(1, 0.25);
    // A long press on the button.
    s.w.engine->press(s.w.scene().require("Cylinder_0"));
    s.w.frames(6, 0.25);
    s.w.engine->release(false);
    s.w.frames(1, 0.25);
    ASSERT_TRUE(s.c->AppSelectorOpenng);
    s.w.frames(4000);  // one button's steps: about 3000 frames
    ASSERT_FALSE(s.c->AppSelectorOpenng) << "the panel is in";
    // Drops the sounds of start-up and of the long press, so the list below holds what choosing
    // the cell caused.
    s.w.clearEvents();

    s.w.engine->press(s.w.scene().require("Cube (1)"));
    s.w.engine->release(true);
    s.w.frames(1);
    const auto& launcher = s.w.scene().require("Cylinder_0").component<AppLauncher>();
    EXPECT_EQ(launcher.AppPackageName, "app.1");
    EXPECT_EQ(launcher.AppName, "");
    EXPECT_EQ(launcher.index, 0);
    EXPECT_EQ(s.w.scene().require("Cylinder_0").renderer()->material.mainTexture,
              (*s.c->installedApps)[1].icon);
    // Read back from the file itself, which proves that the frame that handled the choice also
    // saved it.
    EXPECT_EQ(splitLines(readText(s.w.settingsPath()))[SettingsRecord::line.package(0)], "app.1");
    EXPECT_EQ(s.w.events(),
              (std::vector<std::string>{"sound: launch 0.7",
                                        "log: VVV::: CameraAnimator:ConfigureButton();"}));
    EXPECT_TRUE(s.c->AppSelectorClosing);
    EXPECT_FALSE(s.c->AppSelectorOpenng);

    // Far more than needed: a step is (x - 4.5) / 1000, so the way from 0 to -4.5 takes about 694
    // steps, or some 31 frames at 23 steps each.
    s.w.frames(2000);
    Vec3 p = s.w.scene().require("AppPlaneGui").localPosition();
    // The steps do not land exactly on -4.5, so x may end a little beyond it, while y and z are
    // compared exactly.
    EXPECT_LE(p.x, -4.5f);
    EXPECT_EQ(p.y, 0.23f);
    EXPECT_EQ(p.z, 0.66f);
    EXPECT_FALSE(s.c->AppSelectorClosing);
}

TEST(Selector, ChoosingAnEmptyCellStoresAnEmptyPackage) {
    Selector s(0);
    s.w.frames(1);
    // Set directly in place of a long press, because choosing a cell needs a button that is
    // waiting.
    s.c->ButtontoConfigure = &s.w.scene().require("Cylinder_0");
    s.w.engine->press(s.w.scene().require("Cube (0)"));
    s.w.frames(1);
    EXPECT_EQ(s.w.scene().require("Cylinder_0").component<AppLauncher>().AppPackageName, "");
    EXPECT_EQ(s.w.scene().require("Cylinder_0").renderer()->material.mainTexture,
              s.c->textureDefault);
    auto lines = splitLines(readText(s.w.settingsPath()));
    // An empty package still takes up its line; dropping it would shift the lines after it, and
    // entries are found by line number.
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[SettingsRecord::line.package(0)], "");
}

TEST(Selector, ACellChosenBeforeAnyLongPressFailsWithoutBindingAnything) {
    Selector s(3);
    s.w.frames(1);
    s.w.engine->press(s.w.scene().require("Cube (0)"));
    s.w.frames(1);
    // The failure comes before any effect: the panel does not start to close and no settings file
    // is written.
    EXPECT_FALSE(s.c->AppSelectorClosing);
    EXPECT_FALSE(std::filesystem::exists(s.w.settingsPath()));
    ASSERT_FALSE(s.w.logLines().empty());
    EXPECT_NE(s.w.logLines().back().find("no app button is waiting"), std::string::npos);
}

TEST(Selector, ACellChosenWhileThePanelSlidesInReversesItAtOnce) {
    Selector s(3);
    s.w.frames(1);
    s.c->ButtontoConfigure = &s.w.scene().require("Cylinder_0");
    // Part of the way between the parked position at -4.5 and the open one near 0, so movement
    // either way can be seen.
    s.w.scene().require("AppPlaneGui").setLocalPosition({-2, 0.23f, 0.66f});
    s.c->AppSelectorOpenng = true;
    s.w.frames(1);
    // Taken after one opening frame, so the comparison below covers just the frame that handles
    // the press.
    const float before = s.w.scene().require("AppPlaneGui").localPosition().x;
    s.w.engine->press(s.w.scene().require("Cube (2)"));
    s.w.frames(1);
    EXPECT_FALSE(s.c->AppSelectorOpenng);
    EXPECT_TRUE(s.c->AppSelectorClosing);
    EXPECT_LT(s.w.scene().require("AppPlaneGui").localPosition().x, before);
}

class SlideIn : public ::testing::TestWithParam<int> {};

TEST_P(SlideIn, EveryAppButtonTakesOneStepAFrame) {
    const int buttons = GetParam();
    Selector s(0, buttons);
    s.w.frames(1);
    s.c->AppSelectorOpenng = true;
    s.w.frames(1);
    float x = -4.5f;
    // Each button moves the panel by 1/500 of the distance left, so the first step goes from -4.5
    // to -4.491 and 64 buttons take 64 such steps in a frame. The check is for exact equality, so
    // this must keep the same float arithmetic in the same order as the launcher.
    for (int i = 0; i < buttons; ++i) x = x + (0 - x) / 500;
    EXPECT_EQ(s.w.scene().require("AppPlaneGui").localPosition().x, x);
    // With one button, shrinking the distance from 4.5 to 0.01 takes about 3050 frames, so 5000
    // leaves room to spare.
    s.w.frames(5000);
    EXPECT_FALSE(s.c->AppSelectorOpenng);
    float end = s.w.scene().require("AppPlaneGui").localPosition().x;
    // The steps approach 0 without reaching it, so the slide ends once x is within 0.01 of it, on
    // the negative side.
    EXPECT_GE(double(end), -0.01);
    EXPECT_LT(end, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SlideIn, ::testing::Values(1, 64));

TEST(Selector, TheSlideOutTakesOneStepPerCellAFrame) {
    Selector s(0);
    s.w.frames(1);
    s.w.scene().require("AppPlaneGui").setLocalPosition({0, 0.5f, 0.5f});
    s.c->AppSelectorClosing = true;
    s.w.frames(1);
    float x = 0;
    // Here the step grows with the distance travelled: the first goes from 0 to -0.0045, and 23 of
    // them bring x to about -0.105 in one frame.
    for (int i = 0; i < 23; ++i) x = x + (x - 4.5f) / 1000;
    EXPECT_EQ(s.w.scene().require("AppPlaneGui").localPosition().x, x);
}

TEST(Selector, PageButtonsTurnThePages) {
    Selector s(50);
    SceneObject& next = s.w.add("SelectorNext");
    next.pressSensitive = true;
    s.w.attach<NextPage>(next);
    s.w.frames(1);
    s.w.engine->press(next);
    // The page turns on the press alone; no release is sent.
    s.w.frames(1);
    EXPECT_EQ(s.shown(), s.page(1, 50));
    EXPECT_EQ(s.c->appSelectorPageIndex, 2);
}

}  // namespace
}  // namespace cruscotto
