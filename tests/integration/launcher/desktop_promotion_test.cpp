// Unbound app buttons on a Linux desktop: the desktop's own apps, each on one button, those that
// suit a car first, started by a tap, the same ones on every start; past the last, a tap offers
// binding.
#include "launcher/desktop_promotion.hpp"

#include <gtest/gtest.h>

#include "core/settings_record.hpp"
#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// One frame of the world's clock, in seconds. A press in tap() is held for one such frame.
constexpr double dt = 0.25;

// Scripted desktop apps in label order, as the desktop lists them.
void addCarDesktop(HeadlessWorld& w, const TempDir& icons) {
    // No "Maps" among its categories, yet carOrder expects Atlas with the maps, ahead of Maps by
    // label.
    addDesktopApp(w, icons, "atlas.desktop", "Atlas", {"Education", "Science", "Geography"});
    addDesktopApp(w, icons, "clips.desktop", "Clips", {"AudioVideo", "Video", "Player"});
    addDesktopApp(w, icons, "editor.desktop", "Editor", {"Development", "TextEditor"});
    addDesktopApp(w, icons, "maps.desktop", "Maps", {"GNOME", "Utility", "Maps"});
    // Shares "AudioVideo" and "Audio" with Rhythm but is expected after the videos, so those two
    // alone must not make an app music.
    addDesktopApp(w, icons, "pods.desktop", "Pods", {"AudioVideo", "Audio", "Feed"});
    addDesktopApp(w, icons, "rhythm.desktop", "Rhythm", {"AudioVideo", "Audio", "Player"});
    addDesktopApp(w, icons, "store.desktop", "Store", {"System", "PackageManager"});
    // Has no "Video" category, unlike Clips, and is still expected among the videos.
    addDesktopApp(w, icons, "vlc.desktop", "VLC", {"AudioVideo", "Player", "Recorder"});
    addDesktopApp(w, icons, "news.desktop", "News", {"Network", "News"});
}

// In the order the buttons offer them: maps, music, video, podcasts, the software centre; then
// the others by label.
const std::vector<std::string> carOrder = {"atlas.desktop", "maps.desktop", "rhythm.desktop",
                                           "clips.desktop", "vlc.desktop",  "pods.desktop",
                                           "store.desktop"};
// Begins with the seven of carOrder, then Editor and News, which suit no kind. The index is also
// the number of the button that gets the app, so a new scripted app shifts the expectations of the
// buttons after it.
const std::vector<std::string> offerOrder = {"atlas.desktop", "maps.desktop",   "rhythm.desktop",
                                             "clips.desktop", "vlc.desktop",    "pods.desktop",
                                             "store.desktop", "editor.desktop", "news.desktop"};

// A started desktop with its controller, numbered app buttons and selector panel. The settings
// file and the apps are in place before the controller is added and the first frame runs, so that
// the start can find them.
struct Desktop {
    // settings: a settings file to start from, or none.
    explicit Desktop(bool carApps = true, const std::string& settings = "", int buttons = 9) {
        onLinuxDesktop(w);
        if (!settings.empty()) writeText(w.settingsPath(), settings);
        if (carApps)
            addCarDesktop(w, icons);
        else
            addDesktopApp(w, icons, "editor.desktop", "Editor", {"Development"});
        c = &addController(w);
        for (int k = 0; k < buttons; ++k) addAppButton(w, k);
        addSelectorPanel(w);
        w.frames(1, dt);
        // Tests compare events() with a whole list, so whatever the start itself recorded has to
        // go first.
        w.clearEvents();
    }
    AppLauncher& button(int k) {
        return w.scene().require("Cylinder_" + std::to_string(k)).component<AppLauncher>();
    }
    // Gives "-" for a button without a texture, which keeps that case apart from the "empty-cell"
    // picture and makes a failed comparison readable.
    std::string icon(int k) {
        auto t =
            w.scene().require("Cylinder_" + std::to_string(k)).renderer()->material.mainTexture;
        return t ? t->name() : "-";
    }
    // Press and release each get a frame of their own, so the button sees them one after the other
    // and its response is recorded before the test reads it.
    void tap(int k) {
        w.engine->press(w.scene().require("Cylinder_" + std::to_string(k)));
        w.frames(1, dt);
        w.engine->release(true);
        w.frames(1, dt);
    }
    HeadlessWorld w;
    TempDir icons;
    // Points at the controller added to w, so it is valid as long as this Desktop is.
    CameraAnimator* c;
};

TEST(DesktopPromotion, TheAppsThatSuitACarComeByKindInCatalogueOrderThenTheOthersByLabel) {
    Desktop d;
    std::vector<std::string> offered;
    // The promotions are indices into installedApps, so they are turned into package names before
    // comparing.
    for (size_t i : d.c->desktopPromotions())
        offered.push_back((*d.c->installedApps)[i].packageName);
    EXPECT_EQ(offered, offerOrder);
    EXPECT_TRUE(std::equal(carOrder.begin(), carOrder.end(), offered.begin()));
}

TEST(DesktopPromotion, EachButtonPromotesTheNextAppOnceThenOffersBinding) {
    Desktop d(true, "", 12);
    for (int k = 0; k < 12; ++k) {
        const size_t i = size_t(k);
        // With nine apps and twelve buttons, button 3 expects the prefix and "clips.desktop",
        // while buttons 9 to 11 expect an empty package and the empty cell.
        const std::string want =
            i < offerOrder.size() ? std::string(desktopPromotion) + offerOrder[i] : "";
        EXPECT_EQ(d.button(k).AppPackageName, want) << k;
        EXPECT_EQ(d.icon(k), i < offerOrder.size() ? "icon:" + offerOrder[i] : "empty-cell") << k;
        EXPECT_EQ(d.button(k).AppName, "");
    }
    d.tap(3);
    // The launch gets the bare package name: the promotion prefix is gone by then.
    EXPECT_EQ(d.w.events(),
              (std::vector<std::string>{"sound: launch 0.7", "launch: clips.desktop"}));
    EXPECT_FALSE(d.c->AppSelectorOpenng);
}

TEST(DesktopPromotion, TheSamePromotionsOnEveryStartAndAStoredOneStaysAPromotion) {
    std::vector<std::string> first;
    std::string saved;
    {
        // This desktop ends with the block, so the second start shares nothing with it but the
        // text kept in saved.
        Desktop d;
        for (int k = 0; k < 9; ++k) first.push_back(d.button(k).AppPackageName);
        d.c->SaveData();
        saved = readText(d.w.settingsPath());
    }
    // Without this check the loop below could pass on promotions worked out afresh, proving
    // nothing about stored ones.
    ASSERT_NE(saved.find("promoted:atlas.desktop"), std::string::npos) << saved;
    Desktop again(true, saved);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(again.button(k).AppPackageName, first[size_t(k)]) << k;
        // A restored binding would carry the app's label.
        EXPECT_EQ(again.button(k).AppName, "") << k;
    }
}

// Comparing by character code would put the capitals first: ww, yy, xx, zz. Ignoring case gives
// apple, the two bananas, Cherry.
TEST(DesktopPromotion, TheOthersComeByLabelWhateverTheirLetterCase) {
    HeadlessWorld w;
    onLinuxDesktop(w);
    TempDir icons;
    // Added before ww.desktop, so a tie left in the order of adding would put zz first and fail.
    addDesktopApp(w, icons, "zz.desktop", "banana", {"Office"});
    addDesktopApp(w, icons, "yy.desktop", "Cherry", {"Office"});
    addDesktopApp(w, icons, "xx.desktop", "apple", {"Office"});
    addDesktopApp(w, icons, "ww.desktop", "Banana", {"Office"});  // the same label: by package
    CameraAnimator& c = addController(w);
    w.frames(1);
    std::vector<std::string> offered;
    for (size_t i : c.desktopPromotions()) offered.push_back((*c.installedApps)[i].packageName);
    EXPECT_EQ(offered,
              (std::vector<std::string>{"xx.desktop", "ww.desktop", "zz.desktop", "yy.desktop"}));
}

TEST(DesktopPromotion, PastTheMachinesAppsATapOffersBinding) {
    Desktop d(false);
    EXPECT_EQ(d.c->desktopPromotions().size(), 1u) << "what suits no car is still offered";
    EXPECT_EQ(d.button(0).AppPackageName, "promoted:editor.desktop");
    EXPECT_EQ(d.button(1).AppPackageName, "");
    EXPECT_EQ(d.button(2).AppPackageName, "");
    EXPECT_EQ(d.icon(2), "empty-cell");
    d.tap(2);
    // The sound alone: an empty button launches nothing.
    EXPECT_EQ(d.w.events(), std::vector<std::string>{"sound: launch 0.7"});
    EXPECT_TRUE(d.c->AppSelectorOpenng);
    // The selector has to know which button asked, since the cell chosen next is bound to it.
    EXPECT_EQ(d.c->ButtontoConfigure, &d.w.scene().require("Cylinder_2"));
    // A cell chosen binds it like a long press would have.
    d.w.engine->press(d.w.scene().require("Cube (0)"));
    // The cell acts on the press; no release is needed.
    d.w.frames(1, dt);
    // No "promoted:" prefix: this is now a binding, though button 0 still promoted the same app at
    // the start.
    EXPECT_EQ(d.button(2).AppPackageName, "editor.desktop");
}

TEST(DesktopPromotion, TheConfigNamesThemInItsOrderWhenItNamesThem) {
    HeadlessWorld w;
    onLinuxDesktop(w);
    TempDir icons;
    addCarDesktop(w, icons);
    // "gone.desktop" is not installed, so it takes up no button and editor moves up to the second.
    w.platform.config.promotedApps = {"vlc.desktop", "gone.desktop", "editor.desktop",
                                      "vlc.desktop"};
    // Kept apart from the list itself, so the test sets both.
    w.platform.config.promotedAppsNamed = true;
    CameraAnimator& c = addController(w);
    for (int k = 0; k < 4; ++k) addAppButton(w, k);
    w.frames(1);
    std::vector<std::string> buttons;
    for (int k = 0; k < 4; ++k)
        buttons.push_back(w.scene()
                              .require("Cylinder_" + std::to_string(k))
                              .component<AppLauncher>()
                              .AppPackageName);
    // Named twice, offered once; then the others by label.
    EXPECT_EQ(buttons,
              (std::vector<std::string>{"promoted:vlc.desktop", "promoted:editor.desktop",
                                        "promoted:atlas.desktop", "promoted:clips.desktop"}));
    // Two named and seven others. Kind no longer counts among those: Clips follows Atlas, where
    // the usual order has Maps.
    EXPECT_EQ(c.desktopPromotions().size(), 9u);
}

TEST(DesktopPromotion, AndroidKeepsItsStoreLinks) {
    HeadlessWorld w;
    onAndroid(w);
    TempDir icons;
    addCarDesktop(w, icons);
    CameraAnimator& c = addController(w);
    AppLauncher& b = addAppButton(w, 0);
    w.frames(1);
    // The same apps are installed as on the desktop, so it is the platform that leaves the list
    // empty.
    EXPECT_TRUE(c.desktopPromotions().empty());
    // rfind from position 0 can match only at the very start, so 0 means the package begins with
    // the store link.
    EXPECT_EQ(b.AppPackageName.rfind("market://details?id=", 0), 0u) << b.AppPackageName;
}

}  // namespace
}  // namespace cruscotto
