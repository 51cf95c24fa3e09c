/*
 * Checks that tapping the background steps through its pictures and puts the same one on the frame
 * objects beneath it. The rig gives the world numbered picture files, a background with a texture
 * of its own, and a few Cornice_ children. One frame must run first, and it changes no texture;
 * each later tap moves textIndex on and wraps after the last loaded picture. The controller's
 * GUI_BUTTON_DOWN blocks a tap.
 */
#include "core/change_material_texure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/support/asset_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using testing::AssetDir;
using testing::HeadlessWorld;

struct BackgroundRig {
    AssetDir assets;
    HeadlessWorld w{assets.path()};
    CameraAnimator& controller = testing::addController(w);
    SceneObject& background = w.add("Background");
    ChangeMaterialTexure& changer;
    std::vector<SceneObject*> frames;

    // changer is a reference, so it has to be bound here in the initialiser list; the world and
    // the background are declared before it and are ready by then.
    explicit BackgroundRig(
        const std::vector<std::string>& pictures = AssetDir::numbered("Background", 1, 9))
        : assets(pictures), changer(w.attach<ChangeMaterialTexure>(background)) {
        background.pressSensitive = true;
        background.addRenderer().material.mainTexture = std::make_shared<Texture>("scene");
        // Some frames only: the missing ones are skipped.
        for (int k : {0, 5, 63}) {
            SceneObject& f = w.add("Cornice_" + numbers::integer(k), &background);
            f.addRenderer();
            frames.push_back(&f);
        }
        // A tap must pass over a child that has no renderer, which the checks for an empty error
        // list confirm.
        w.add("Cornice_7", &background);  // no renderer
    }
    // Reads the renderer without a null check, so it is for objects that have one, which leaves
    // out Cornice_7.
    static std::string name(const SceneObject& o) {
        auto t = o.renderer()->material.mainTexture;
        return t ? t->name() : "-";
    }
};

TEST(ChangeMaterialTexure, NineTapsCycleThePicturesOverTheBackgroundAndEveryFrame) {
    BackgroundRig r;
    r.w.frames(1);
    EXPECT_EQ(BackgroundRig::name(r.background), "scene");
    EXPECT_EQ(BackgroundRig::name(*r.frames[0]), "-");
    // Starts at 2 because index 0, Background1, counts as current although it is not yet shown;
    // the first tap goes to index 1, and the ninth wraps round to Background1.
    const int expected[] = {2, 3, 4, 5, 6, 7, 8, 9, 1};
    for (int n : expected) {
        r.w.tap(r.background);
        const std::string want = "Background" + numbers::integer(n);
        EXPECT_EQ(BackgroundRig::name(r.background), want);
        for (auto* f : r.frames) EXPECT_EQ(BackgroundRig::name(*f), want) << f->name();
    }
    EXPECT_EQ(r.w.errors(), std::vector<std::string>{});
}

// The first tap sets index 1 and Background2. The second comes while the flag is set, so index,
// background and frames all stay as they were.
TEST(ChangeMaterialTexure, ATapWhileADashboardControlIsHeldChangesNothing) {
    BackgroundRig r;
    r.w.frames(1);
    r.w.tap(r.background);
    r.controller.GUI_BUTTON_DOWN = true;
    r.w.tap(r.background);
    EXPECT_EQ(r.changer.textIndex, 1);
    EXPECT_EQ(BackgroundRig::name(r.background), "Background2");
    EXPECT_EQ(BackgroundRig::name(*r.frames[2]), "Background2");
}

// Three of the nine pictures exist, so six failures are logged, the first for 3. The loaded ones
// take indices 0, 1 and 2, so four taps give 1, 2, 0, 1: Background2, Background4, Background1,
// Background2.
TEST(ChangeMaterialTexure, MissingPicturesAreLoggedAndTheTapsGoRoundTheOthers) {
    BackgroundRig r({"Background1", "Background2", "Background4"});
    r.w.frames(1);
    const auto failed = r.w.logLinesStarting("VVV::: FAILED");
    EXPECT_EQ(failed.size(), 6u);
    EXPECT_EQ(failed.front(), "VVV::: FAILED  Loaded Texture : 3");
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        r.w.tap(r.background);
        shown.push_back(BackgroundRig::name(r.background));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Background2", "Background4", "Background1",
                                               "Background2"}));
    EXPECT_EQ(r.w.errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace cruscotto
