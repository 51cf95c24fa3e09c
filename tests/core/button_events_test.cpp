/*
 * Checks the skin and night mode buttons against a small dashboard built from real components in a
 * headless world. The rig wires the buttons to one ButtonEvents, and the skin's index is held both
 * there and in the controller as skinID. A stored skinID has to be set before the first frame,
 * because that frame restores it and applies the picture. After that, tests click or hold the
 * buttons and look at the texture's name, the indices and the logged events, clearing the events
 * first where exact lines matter.
 */
#include "core/button_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animate_forward.hpp"
#include "engine/renderer.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/support/asset_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using testing::AssetDir;
using testing::HeadlessWorld;

// Picture names count from 1 while the stored indices count from 0, so index 0 is skin_1 and index
// 10 is skin_11.
std::vector<std::string> skinsExcept(std::vector<int> missing) {
    std::vector<std::string> out;
    for (int n = 1; n <= 11; ++n)
        if (std::find(missing.begin(), missing.end(), n) == missing.end())
            out.push_back("skin_" + numbers::integer(n));
    return out;
}

// The dashboard as far as skins and night mode reach: the controller, the skin component with
// its two interface buttons bound as the scene binds them, the skinned object and the night
// light, and the forward button to show the carousel still answers.
struct SkinRig {
    // Members are built in the order they are declared: the pictures must be on disk before the
    // world is given their path, and the world must exist before the references into it are bound.
    AssetDir assets;
    HeadlessWorld w{assets.path()};
    CameraAnimator& controller = testing::addController(w);
    SceneObject& host = w.add("ButtonEventHost");
    ButtonEvents& skins = w.attach<ButtonEvents>(host);
    SceneObject& skinButton = w.add("SkinButton");
    SceneObject& nightButton = w.add("NightButton");
    SceneObject& dashboard = w.add("Dashboard");
    SceneObject& nightLight = w.add("NightLight");
    SceneObject& forward = w.add("ForwardButton");

    explicit SkinRig(const std::vector<std::string>& pictures = skinsExcept({}))
        : assets(pictures) {
        // Both buttons call the same two methods with no argument, so the component has to tell
        // them apart by itself. The lambdas keep the rig's address, so a rig must stay where it
        // was built.
        for (SceneObject* b : {&skinButton, &nightButton}) {
            InterfaceButton& ib = b->addButton();
            ib.pressActions.push_back([this] { skins.OnPointerDown(); });
            ib.releaseActions.push_back([this] { skins.OnPointerUp(); });
        }
        // A name of its own, so that a test can tell an object no skin was applied to from one
        // showing skin_1.
        dashboard.addRenderer().material.mainTexture = std::make_shared<Texture>("dashboard");
        skins.ButtonSkin = &skinButton;
        skins.ButtonNightMode = &nightButton;
        skins.objectToReSkin = &dashboard;
        skins.NightLight = &nightLight;
        forward.pressSensitive = true;
        w.attach<AnimateForward>(forward);
    }
    std::string shownSkin() const {
        auto t = dashboard.renderer()->material.mainTexture;
        return t ? t->name() : "-";
    }
};

// The eleventh click gives 11 % 11 = 0 and so shows skin_1 again; the tenth gives index 10 and
// skin_11.
TEST(ButtonEvents, ElevenSkinClicksWrapToZeroAndStoreEachIndex) {
    SkinRig r;
    r.w.frames(1);
    EXPECT_EQ(r.shownSkin(), "skin_1");  // the restore applies skin 0
    for (int click = 1; click <= 11; ++click) {
        const int index = click % 11;
        SCOPED_TRACE(index);
        r.w.clearEvents();
        r.w.click(r.skinButton);
        EXPECT_EQ(r.skins.textIndex, index);
        EXPECT_EQ(r.controller.skinID, index);
        EXPECT_EQ(r.shownSkin(), "skin_" + numbers::integer(index + 1));
        EXPECT_EQ(r.w.events(), std::vector<std::string>{"sound: forward 0.7"});
    }
}

TEST(ButtonEvents, TheRestoredSkinShowsAndTheNextClickGoesOnFromIt) {
    SkinRig r;
    r.controller.skinID = 3;  // as the settings file left it
    r.w.frames(1);
    EXPECT_EQ(r.shownSkin(), "skin_4");
    r.w.click(r.skinButton);
    EXPECT_EQ(r.controller.skinID, 4);
    EXPECT_EQ(r.shownSkin(), "skin_5");
}

// Start-up alone loads the pictures. The loaded ones close up over the gaps: with 3 and 7 missing,
// nine remain and index 2 holds skin_4. An index therefore equals the picture's number less one
// only when none before it is missing.
TEST(ButtonEvents, MissingSkinPicturesAreLoggedAndSkipped) {
    SkinRig r(skinsExcept({3, 7}));
    r.w.engine->startUp();
    EXPECT_EQ(r.w.logLines(), (std::vector<std::string>{"VVV::: FAILED  Loaded Texture : 3",
                                                        "VVV::: FAILED  Loaded Texture : 7"}));
    ASSERT_EQ(r.skins.textures.size(), 9u);
    EXPECT_EQ(r.skins.textures[2]->name(), "skin_4");
}

// name becomes the end of the test's name, so it may hold only letters and digits. storedSkin is
// an index from 0, while missingPictures are picture numbers from 1.
struct BadIndexCase {
    const char* name;
    std::vector<int> missingPictures;
    int storedSkin;
    const char* shown;
};

class SkinWithoutPicture : public ::testing::TestWithParam<BadIndexCase> {};

// An index with no picture falls back to 0, in the component and in the controller alike. In
// PastTheLoadedOnes ten pictures give indices 0 to 9, so the stored 10 is the first one outside.
// With no skins at all the index still becomes 0, but the object keeps its own texture.
TEST_P(SkinWithoutPicture, ShowsSkinZeroAndTheRestoreCompletes) {
    const BadIndexCase& c = GetParam();
    SkinRig r(skinsExcept(c.missingPictures));
    r.controller.skinID = c.storedSkin;
    r.w.frames(1);
    // The first frame may log the bad index, so its events are dropped before the quiet frames are
    // counted.
    r.w.clearEvents();
    r.w.frames(3);
    EXPECT_TRUE(r.controller.solouna);
    EXPECT_EQ(r.shownSkin(), c.shown);
    EXPECT_EQ(r.skins.textIndex, 0);
    EXPECT_EQ(r.controller.skinID, 0);
    // Restored once: nothing more is logged on the following frames.
    EXPECT_TRUE(r.w.events().empty());
    // And the carousel answers.
    r.w.engine->press(r.forward);
    r.w.frames(2);
    EXPECT_EQ(r.controller.nextAngle, 315);
    // The target angle is set and the carousel has begun to turn, so the fallback did not leave
    // the controller stuck.
    EXPECT_NE(r.controller.degreeAngle, 0);
    EXPECT_TRUE(r.w.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinWithoutPicture,
    ::testing::Values(BadIndexCase{"TooLarge", {}, 99, "skin_1"},
                      BadIndexCase{"Negative", {}, -1, "skin_1"},
                      BadIndexCase{"PastTheLoadedOnes", {4}, 10, "skin_1"},
                      BadIndexCase{
                          "NoSkinsAtAll", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2, "dashboard"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonEvents, BadStoredIndexLogsOneLine) {
    SkinRig r;
    r.controller.skinID = 99;
    r.w.frames(1);
    EXPECT_EQ(r.w.logLinesWith("99").size(), 1u);
}

// The clicks wrap at the ten loaded pictures, not at eleven: the second click goes from skin_2 to
// skin_4, the ninth reaches skin_11 at index 9, the tenth returns to index 0, and the eleventh
// ends at index 1.
TEST(ButtonEvents, SkinButtonGoesRoundTheLoadedPicturesWhenSomeAreMissing) {
    SkinRig r(skinsExcept({3}));
    r.w.frames(1);
    std::vector<std::string> shown;
    for (int click = 0; click < 11; ++click) {
        r.w.click(r.skinButton);
        shown.push_back(r.shownSkin());
    }
    const std::vector<std::string> expected = {"skin_2",  "skin_4", "skin_5", "skin_6",
                                               "skin_7",  "skin_8", "skin_9", "skin_10",
                                               "skin_11", "skin_1", "skin_2"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(r.controller.skinID, 1);
    EXPECT_TRUE(r.w.errors().empty());
}

// The first click turns the mode on, which means white ambient light with the NightLight object
// off; the second turns both round. The sound comes before the log line each time.
TEST(ButtonEvents, NightModeButtonFirstGivesWhiteLightThenBlack) {
    SkinRig r;
    r.w.frames(1);
    r.w.clearEvents();
    r.w.click(r.nightButton);
    EXPECT_EQ(r.w.scene().ambientLight, colors::white);
    EXPECT_FALSE(r.nightLight.activeSelf());
    EXPECT_EQ(r.w.events(),
              (std::vector<std::string>{"sound: forward 0.7", "log: nightMode =True"}));
    r.w.clearEvents();
    r.w.click(r.nightButton);
    EXPECT_EQ(r.w.scene().ambientLight, colors::black);
    EXPECT_TRUE(r.nightLight.activeSelf());
    EXPECT_EQ(r.w.events(),
              (std::vector<std::string>{"sound: forward 0.7", "log: nightMode =False"}));
    EXPECT_EQ(r.controller.skinID, 0);
}

// True holds the skin button, false the night mode button.
class InterfaceButtonHeld : public ::testing::TestWithParam<bool> {};

// While a button is down the controller's GUI_BUTTON_DOWN is set, and the page and target angle
// must stay at 0 both during the hold and after the release.
TEST_P(InterfaceButtonHeld, MarksTheDashboardControlHeldButTakesNoPageStep) {
    SkinRig r;
    SceneObject& button = GetParam() ? r.skinButton : r.nightButton;
    r.w.frames(1);  // at rest at angle 0
    r.w.clearEvents();
    r.w.engine->pressButton(button);
    r.w.frames(5);
    EXPECT_TRUE(r.skins.PointerDown());
    EXPECT_TRUE(r.controller.GUI_BUTTON_DOWN);
    EXPECT_FALSE(r.controller.centerForwardPressed);
    EXPECT_EQ(r.controller.nextAngle, 0);
    EXPECT_EQ(r.controller.pageNum, 0);
    r.w.engine->releaseButton(true);
    r.w.frames(5);
    EXPECT_FALSE(r.skins.PointerDown());
    EXPECT_FALSE(r.controller.GUI_BUTTON_DOWN);
    EXPECT_EQ(r.controller.nextAngle, 0);
    // The events were cleared after the first frame, so these lines cover the hold and the
    // release: no animation may have started in either.
    for (const auto& l : r.w.logLines()) EXPECT_NE(l, "VVV::: CameraAnimator:Animate();");
}

INSTANTIATE_TEST_SUITE_P(SkinAndNight, InterfaceButtonHeld, ::testing::Bool());

}  // namespace
}  // namespace cruscotto
