// The default dashboard scene carries every object, family, component and resource that the
// dashboard's components look up.
#include <gtest/gtest.h>

#include "core/camera_animator.hpp"
#include "core/night_look.hpp"
#include "displays/digit_controller.hpp"
#include "launcher/close_app_selector.hpp"
#include "location/trip_meter.hpp"
#include "platform/files/file_resources.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/app/default_scene.hpp"
#include "widgets/media_button.hpp"
#include "widgets/widget_gear_engine.hpp"
#include "widgets/widget_panel.hpp"

namespace cruscotto {
namespace {

// Loads the scene once per test suite and shares it through static pointers, so a test must leave
// the scene unchanged or the tests after it see the difference. SceneCarries inherits the set-up,
// and gtest treats it as a suite of its own, so the scene is loaded again for it. The same statics
// serve both, because gtest tears one suite down before it sets up the next.
class DefaultScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        decoder = new SpngDecoder;
        // The decoder has to exist before the resources built from it, and the resources before
        // the scene that is loaded through them.
        resources = new FileResources(assetsDir(), *decoder);
        missing = new std::vector<std::string>;
        // release() passes ownership to the raw static pointer, which TearDownTestSuite deletes.
        // The same call is handed the list that NamesOnlyPicturesAndClipsTheBuildMakes checks.
        scene = testing::loadDefaultScene(*resources, missing).release();
    }
    static void TearDownTestSuite() {
        delete missing;
        // The scene goes before the resources it was loaded through, and those go before the
        // decoder they were built from.
        delete scene;
        delete resources;
        delete decoder;
    }
    // The build's assets: the scenes with the pictures and sounds the content generator made.
    static std::string assetsDir() { return CRUSCOTTO_ASSETS_DIR; }

    static inline SpngDecoder* decoder;
    static inline FileResources* resources;
    static inline Scene* scene;
    static inline std::vector<std::string>* missing;
};

TEST_F(DefaultScene, NamesOnlyPicturesAndClipsTheBuildMakes) {
    // gtest evaluates the streamed text only when the check fails, so front() is called only on a
    // list that has an entry.
    EXPECT_TRUE(missing->empty()) << "first missing: " << missing->front();
}

struct Requirement {
    const char* name;
    const char* component;  // "" when the object only has to exist
    // True demands press sensitivity; false leaves it unchecked and does not say that the object
    // must ignore presses. The renderer flag works the same way.
    bool pressable;
    bool renderer;
};

class SceneCarries : public DefaultScene, public ::testing::WithParamInterface<Requirement> {};

// Existence is asserted, because the checks below dereference the object. Those are expectations,
// so one run reports each thing the object lacks.
TEST_P(SceneCarries, TheObject) {
    const Requirement& r = GetParam();
    SceneObject* o = scene->find(r.name);
    ASSERT_NE(o, nullptr) << r.name;
    if (*r.component) {
        EXPECT_NE(o->findComponent(r.component), nullptr) << r.name << " lacks " << r.component;
    }
    if (r.pressable) {
        EXPECT_TRUE(o->pressSensitive) << r.name;
    }
    if (r.renderer) {
        EXPECT_NE(o->renderer(), nullptr) << r.name;
    }
}

// The object's name becomes the suffix of the test's name. gtest wants these suffixes unique and
// free of blanks and punctuation, so an object gets one row, and a name such as "Cube (0)" cannot
// stand in this table; CarriesTheFamilies checks those.
INSTANTIATE_TEST_SUITE_P(
    Objects, SceneCarries,
    ::testing::Values(Requirement{"AppGear", "CameraAnimator", false, false},
                      Requirement{"DIGIT_PAGE_NUM", "DigitController", false, false},
                      Requirement{"ForwardButton", "AnimateForward", true, false},
                      Requirement{"RewindButton", "AnimateForward", true, false},
                      Requirement{"WidgetButton", "AnimateForward", true, false},
                      Requirement{"ButtonEventHost", "ButtonEvents", false, false},
                      // Pressable, so a tap between its cells does not reach what lies below.
                      Requirement{"AppPlaneGui", "", true, true},
                      Requirement{"SelectorClose", "CloseAppSelector", true, true},
                      Requirement{"SelectorBackdrop", "AppSelectorBackdrop", true, true},
                      Requirement{"WidgetsGear", "WidgetGearEngine", false, false},
                      Requirement{"GEAR_CONTROLLER", "AutoRotate", true, false},
                      Requirement{"GEAR_LOGO_WIDGETS", "", false, false},
                      Requirement{"TACHIMETRO", "Tachimetro", false, false},
                      Requirement{"TACHIMETRO_LANCETTA", "", false, false},
                      Requirement{"ComapssGear", "Compass", false, false},
                      Requirement{"GPSIndicator", "", false, true},
                      Requirement{"MapArea", "MapTile", false, true},
                      Requirement{"OdometerReset", "ResetContaKilometri", true, false},
                      Requirement{"MapZoomInButton", "MapZoomIn", true, false},
                      Requirement{"MapZoomOutButton", "MapZoomOut", true, false},
                      Requirement{"MapNoPosition", "", false, true},
                      Requirement{"MapAttribution", "", false, false},
                      Requirement{"DIGIT_TEMP0", "DigitController", false, false},
                      Requirement{"DIGIT_TEMP1", "DigitController", false, false},
                      Requirement{"DIGIT_TEMP2", "DigitController", false, false},
                      Requirement{"Country", "", false, false},
                      Requirement{"DIGIT_SOUNDS", "DigitController", false, false},
                      Requirement{"Widget_0", "MediaWidget", false, true},
                      Requirement{"WidgetPanel", "WidgetPanel", false, false},
                      Requirement{"MediaPrevious", "MediaButton", true, true},
                      Requirement{"MediaPlayPause", "MediaButton", true, true},
                      Requirement{"MediaNext", "MediaButton", true, true},
                      Requirement{"TripRowA", "TripMeter", true, true},
                      Requirement{"TripRowB", "TripMeter", false, true},
                      Requirement{"DriveLogger", "DriveLog", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultScene, CarriesTheFamilies) {
    // The numbers must run from 0 to 63 without a gap. The streamed n tells which member failed.
    for (int n = 0; n < 64; ++n) {
        SceneObject* button = scene->find("Cylinder_" + std::to_string(n));
        ASSERT_NE(button, nullptr) << n;
        EXPECT_TRUE(button->pressSensitive) << n;
        EXPECT_NE(button->renderer(), nullptr) << n;
        SceneObject* frame = scene->find("Cornice_" + std::to_string(n));
        ASSERT_NE(frame, nullptr) << n;
        EXPECT_NE(frame->renderer(), nullptr) << n;
        // The name of what the button starts, under it.
        SceneObject* name = scene->find("CylinderName_" + std::to_string(n));
        ASSERT_NE(name, nullptr) << n;
        // A caption hung under the wrong button, say CylinderName_5 below Cylinder_4, passes the
        // existence check and fails here.
        EXPECT_EQ(name->parent(), button) << n;
        EXPECT_NE(name->textMesh(), nullptr) << n;
        EXPECT_NE(name->findComponent("AppButtonCaption"), nullptr) << n;
    }
    // Together with the loop this fixes the end of the family: 63 is there and 64 is not, so
    // adding a button to the scene means changing both places.
    EXPECT_EQ(scene->find("Cylinder_64"), nullptr);
    // Cells and their texts are paired by number, from "Cube (0)" and "AppNameText (0)" up to 22.
    // The blank and the parentheses belong to the names.
    for (int i = 0; i < 23; ++i) {
        SceneObject* cell = scene->find("Cube (" + std::to_string(i) + ")");
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_TRUE(cell->pressSensitive) << i;
        EXPECT_NE(cell->renderer(), nullptr) << i;
        SceneObject* text = scene->find("AppNameText (" + std::to_string(i) + ")");
        ASSERT_NE(text, nullptr) << i;
        EXPECT_NE(text->textMesh(), nullptr) << i;
    }
    // The table asks only that Country exists; here it must also have a text mesh, like the other
    // readouts.
    for (const char* t : {"SPEED", "KILOMETRI", "TxtLat", "TxtLon", "Country"})
        EXPECT_NE(scene->require(t).textMesh(), nullptr) << t;
}

TEST_F(DefaultScene, ComponentsFoundByKindAreThere) {
    // Objects of any name that the dashboard reaches through the component they carry.
    for (const char* kind : {"AdsController", "NextPage", "NightModeEvent", "ChangeMaterialTexure",
                             "Rotate", "ClockController", "DateController", "OrologioAnalogico",
                             "changeLightColor", "MY_METEO", "NightLook"}) {
        int found = 0;
        // The comparison adds 1 for an object that carries the kind and 0 for one that does not,
        // so found counts carriers.
        for (auto* o : scene->objects()) found += o->findComponent(kind) != nullptr;
        // One carrier is enough and more are allowed; the page buttons are counted exactly below.
        EXPECT_GE(found, 1) << kind;
    }
    int pageButtons = 0;
    for (auto* o : scene->objects())
        if (o->findComponent("NextPage")) {
            ++pageButtons;
            EXPECT_TRUE(o->pressSensitive) << o->name();
        }
    // The loop above would pass with no page button at all, so the count is checked as well.
    EXPECT_EQ(pageButtons, 2);
}

// The panel shows the content of the first two widgets of the gear; trip A comes before B, as
// @TripMeter:0 names it; the media controls steer Widget_0's player.
TEST_F(DefaultScene, ThePanelServesTheContentWidgets) {
    const auto& panel = scene->require("WidgetPanel").component<WidgetPanel>();
    const auto& gear = scene->require("WidgetsGear").component<WidgetGearEngine>();
    // Asserted because the next lines index the panel's list, and [] does not check its range.
    ASSERT_EQ(panel.widgets.size(), 2u);
    // Pointers are compared, so the panel must hold the gear's own objects and in the same order.
    // at() throws if the gear has fewer widgets, which fails the test instead of reading past the
    // end.
    EXPECT_EQ(panel.widgets[0], gear.WidgetArray.at(0));
    EXPECT_EQ(panel.widgets[1], gear.WidgetArray.at(1));
    EXPECT_EQ(panel.gear, &scene->require("WidgetsGear"));
    // Filled in the order of scene->objects(), so the checks below fix that order too: putting
    // trip B ahead of trip A in the scene fails even though both are there.
    std::vector<const TripMeter*> trips;
    for (auto* o : scene->objects())
        if (auto* t = o->findComponent<TripMeter>()) trips.push_back(t);
    ASSERT_EQ(trips.size(), 2u);
    EXPECT_FALSE(trips[0]->journey);
    EXPECT_TRUE(trips[1]->journey);
    for (const char* control : {"MediaPrevious", "MediaPlayPause", "MediaNext"})
        EXPECT_EQ(scene->require(control).component<MediaButton>().widget,
                  &scene->require("Widget_0"))
            << control;
}

// The night look drives the toggle the scene has, keeps its night-mode button in step and hands
// the day look the light control's colour: each field names the object carrying that component.
TEST_F(DefaultScene, TheNightLookReachesTheNightControlsAndTheLight) {
    // Ends up as the last night look found, or stays null when there is none, which the assertion
    // after the loop catches.
    NightLook* look = nullptr;
    for (auto* o : scene->objects())
        if (auto* l = o->findComponent<NightLook>()) look = l;
    ASSERT_NE(look, nullptr);
    ASSERT_NE(look->nightToggle, nullptr);
    EXPECT_NE(look->nightToggle->findComponent("NightModeEvent"), nullptr);
    ASSERT_NE(look->nightButtons, nullptr);
    EXPECT_NE(look->nightButtons->findComponent("ButtonEvents"), nullptr);
    ASSERT_NE(look->lightControl, nullptr);
    EXPECT_NE(look->lightControl->findComponent("changeLightColor"), nullptr);
}

TEST_F(DefaultScene, EveryDigitHasSevenSegmentsWithRenderers) {
    int digits = 0;
    for (auto* o : scene->objects()) {
        if (!o->findComponent<DigitController>()) continue;
        ++digits;
        // Asserted before the segments are fetched by index. More than seven children are allowed,
        // but the segments must be the first seven.
        ASSERT_GE(o->childCount(), 7) << o->name();
        for (int i = 0; i < 7; ++i)
            EXPECT_NE(o->child(i).renderer(), nullptr) << o->name() << " " << i;
    }
    // Keeps the test from passing on a scene in which the loop skipped every object.
    EXPECT_GE(digits, 4);
}

TEST_F(DefaultScene, SelfTurningObjectsSitUnderUnrotatedParents) {
    // They set their local rotation from their own world angles, which must equal the local ones.
    for (const char* name : {"ComapssGear", "MapArea", "GEAR_CONTROLLER", "GEAR_LOGO_WIDGETS",
                             "TACHIMETRO_LANCETTA"}) {
        SceneObject& o = scene->require(name);
        // Starts at the parent, because the object's own rotation is free, and climbs to the root.
        // The comparison is exact. With a parent turned by 30 degrees and a local angle of 20 the
        // world angle is 50; writing 50 back as the local angle would turn the object to 80, and
        // further on each repeat.
        for (auto* p = o.parent(); p; p = p->parent())
            EXPECT_EQ(p->localRotation(), Quat{}) << name << " under rotated " << p->name();
    }
}

TEST_F(DefaultScene, TheAppSelectorStartsOutOfView) {
    Vec3 p = scene->require("AppPlaneGui").localPosition();
    // x only has to lie far enough to the left, while y and z must match exactly.
    EXPECT_LE(p.x, -4.5f);
    EXPECT_EQ(p.y, 0.23f);
    EXPECT_EQ(p.z, 0.66f);
    // Its backdrop waits put away, and its close control knows the backdrop.
    EXPECT_FALSE(scene->require("SelectorBackdrop").activeSelf());
    // The cast gives null both when the component is absent and when it is of another type, so the
    // one assertion below covers both.
    auto* close = dynamic_cast<CloseAppSelector*>(
        scene->require("SelectorClose").findComponent("CloseAppSelector"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->backdrop, &scene->require("SelectorBackdrop"));
}

TEST_F(DefaultScene, TheControllerCarriesItsAudioSourceAndClips) {
    SceneObject& gear = scene->require("AppGear");
    EXPECT_NE(gear.audioSource(), nullptr);
    auto& c = gear.component<CameraAnimator>("CameraAnimator");
    // All three clips are asserted together, since the next lines read their names.
    ASSERT_TRUE(c.forwardAudio && c.backAudio && c.launchAudio);
    // Comparing names ties each field to its own clip; two clips swapped in the scene would pass
    // the null check.
    EXPECT_EQ(c.forwardAudio->name, "forward");
    EXPECT_EQ(c.backAudio->name, "back");
    EXPECT_EQ(c.launchAudio->name, "launch");
    EXPECT_NE(c.textureDefault, nullptr);
}

}  // namespace
}  // namespace cruscotto
