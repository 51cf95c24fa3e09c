// The look components as the default dashboard scene wires them: skins, night mode, background,
// widget gear, logo gear, clocks and light, with the real settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/button_events.hpp"
#include "core/camera_animator.hpp"
#include "core/change_material_texure.hpp"
#include "core/night_mode_event.hpp"
#include "core/settings_record.hpp"
#include "displays/change_light_color.hpp"
#include "displays/clock_controller.hpp"
#include "displays/date_controller.hpp"
#include "displays/digit_controller.hpp"
#include "displays/orologio_analogico.hpp"
#include "tests/app/default_scene.hpp"
#include "tests/support/headless_world.hpp"
#include "tests/support/png_writer.hpp"
#include "text/number_format.hpp"
#include "widgets/auto_rotate.hpp"
#include "widgets/rotate.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

// The tests build the default scene in a headless world, run frames, press objects by name, and
// read back what shows and what the settings file holds. DefaultDashboard sets the scene up and
// runs no frame itself. Stored settings come in with the first frame, so a test that needs a
// stored record or a set clock prepares it before calling frames(). One test runs no frame and
// checks the wiring the others lean on: references, child order and pictures.
constexpr SettingsLayout line = SettingsRecord::line;

struct DefaultDashboard {
    HeadlessWorld w;
    // Points into the scene the engine holds, so it is good only as long as that engine stays in
    // place.
    CameraAnimator* controller = nullptr;

    DefaultDashboard() {
        // The engine comes first: the lookup of AppGear below goes through its scene.
        w.engine = std::make_unique<Engine>(testing::loadDefaultScene(w.platform.resources),
                                            w.platform.services());
        controller = &w.scene().require("AppGear").component<CameraAnimator>();
    }
    SceneObject& obj(const char* name) { return w.scene().require(name); }
    // Gives "-" when the material has no picture, so a comparison fails with a readable value
    // instead of following a null pointer.
    std::string texture(const char* name) {
        auto t = obj(name).requireRenderer().material.mainTexture;
        return t ? t->name() : "-";
    }
    // Reads the file afresh on each call, so a result kept across a click is out of date. With no
    // file yet the list is empty, and callers use at() so that a short list throws.
    std::vector<std::string> settings() {
        std::vector<std::string> out;
        std::istringstream in(testing::readText(w.settingsPath()));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST(DefaultDashboardLook, StartsWithEveryPictureAndNoFailure) {
    DefaultDashboard d;
    d.w.frames(2);
    EXPECT_EQ(d.w.errors(), std::vector<std::string>{});
    EXPECT_EQ(d.w.logLinesWith("FAILED"), std::vector<std::string>{});
    EXPECT_EQ(d.obj("ButtonEventHost").component<ButtonEvents>().textures.size(), 11u);
    EXPECT_EQ(d.texture("SkinPlate"), "skin_1");
    // Days count from Sunday as 0, so a Monday is w1.
    EXPECT_EQ(d.texture("DayOfWeek"), "w1_en");  // 2024-01-01 is a Monday
    EXPECT_EQ(d.w.scene().ambientLight, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(d.w.shown(d.obj("DIGIT_SOUNDS")), "off");
    EXPECT_TRUE(d.w.platform.device.screenSleepNever);
}

TEST(DefaultDashboardLook, AStoredSkinWithoutPictureShowsSkinZeroAndEverythingElseRestores) {
    DefaultDashboard d;
    SettingsRecord stored;
    stored.nextAngle = 90;
    stored.skinID = 99;
    stored.widgetGearIndex = 3;
    stored.LogoGearAngle = 135;
    stored.kilometers = 1500;
    // Must come before the first frame, which is the one that restores the record.
    d.w.writeSettings(stored.toLines());
    d.w.frames(1);
    EXPECT_TRUE(d.controller->solouna);
    // Skin IDs count from 0 and picture names from 1: ID 0 shows skin_1.
    EXPECT_EQ(d.texture("SkinPlate"), "skin_1");
    EXPECT_EQ(d.controller->skinID, 0);
    EXPECT_EQ(d.controller->nextAngle, 90);
    EXPECT_EQ(d.w.shown(d.obj("DIGIT_PAGE_NUM")), "6");
    EXPECT_EQ(d.obj("WidgetsGear").component<WidgetGearEngine>().actualWidgetIndex, 3);
    EXPECT_EQ(d.obj("GEAR_CONTROLLER").component<AutoRotate>().oldStepLogoAzimuth, 135);
    EXPECT_NEAR(d.obj("GEAR_LOGO_WIDGETS").localEulerAngles().y, 135, 1e-3);
    EXPECT_EQ(d.controller->kilometers, 1500);
    // The unknown ID is logged once; another log line with 99 in it would break this count too.
    EXPECT_EQ(d.w.logLinesWith("99").size(), 1u);
    // The carousel turns towards the restored page from the restore's own frame: from 0
    // forward through 360.
    EXPECT_FLOAT_EQ(d.controller->degreeAngle, 351);
    d.w.frames(1);
    // From 351 there are 261 degrees left to 90; a tenth of that, 26.1, comes off and leaves
    // 324.9.
    EXPECT_NEAR(d.controller->degreeAngle, 324.9f, 1e-3);
    EXPECT_EQ(d.w.errors(), std::vector<std::string>{});
    EXPECT_EQ(d.w.logLinesWith("FAILED"), std::vector<std::string>{});
    // The next save stores the skin that shows.
    d.w.click(d.obj("ButtonSkin"));
    // The restore put skinID back to 0, so the click stores 1; counting on from the stored 99
    // would give another number.
    EXPECT_EQ(d.settings().at(line.skinID), "1");
    EXPECT_EQ(d.texture("SkinPlate"), "skin_2");
}

TEST(DefaultDashboardLook, ASkinButtonHeldAtRestTakesNoPageStep) {
    DefaultDashboard d;
    d.w.frames(1);  // no settings file: at rest at angle 0
    // The rest of the test means nothing if the carousel is still turning, hence ASSERT.
    ASSERT_EQ(d.controller->degreeAngle, d.controller->nextAngle);
    // Press and release are separate calls here, so that the button stays down over whole frames.
    d.w.engine->pressButton(d.obj("ButtonSkin"));
    d.w.frames(10);
    EXPECT_TRUE(d.controller->GUI_BUTTON_DOWN);
    EXPECT_EQ(d.controller->nextAngle, 0);
    EXPECT_EQ(d.controller->pageNum, 0);
    // No page step, so nothing was saved either.
    EXPECT_TRUE(d.settings().empty());
    d.w.engine->releaseButton(true);
    d.w.frames(10);
    EXPECT_FALSE(d.controller->GUI_BUTTON_DOWN);
    EXPECT_EQ(d.controller->nextAngle, 0);
    EXPECT_EQ(d.settings().at(line.skinID), "1");  // the click's own save
}

TEST(DefaultDashboardLook, EachSkinClickIsStored) {
    DefaultDashboard d;
    d.w.frames(1);
    // Eleven skins, so clicks 1 to 10 store 1 to 10 and the eleventh wraps to 0, which is skin_1
    // again.
    for (int click = 1; click <= 11; ++click) {
        d.w.click(d.obj("ButtonSkin"));
        const auto lines = d.settings();
        // Stops the test before the unchecked index on the next line can run past a short file.
        ASSERT_EQ(lines.size(), 100u);
        EXPECT_EQ(lines[line.skinID], numbers::integer(click % 11));
    }
    EXPECT_EQ(d.texture("SkinPlate"), "skin_1");
}

TEST(DefaultDashboardLook, EachWidgetIsStoredAndTheLogoReleaseStoresItsAngle) {
    DefaultDashboard d;
    d.w.frames(1);
    for (int press = 1; press <= 8; ++press) {
        d.w.tap(d.obj("WidgetButton"));
        // Eight widgets: the eighth press stores 0 again.
        EXPECT_EQ(d.settings().at(line.widgetGearIndex), numbers::integer(press % 8));
    }
    d.w.tap(d.obj("GEAR_CONTROLLER"));
    EXPECT_EQ(d.settings().at(line.LogoGearAngle), "45");
}

TEST(DefaultDashboardLook, NightButtonAndToggleSwitchTheLightAndTheNightLight) {
    DefaultDashboard d;
    d.w.frames(1);
    // The light goes from the starting grey to white here; the night light comes on only with
    // black, at the toggle's second tap.
    d.w.click(d.obj("ButtonNightMode"));
    EXPECT_EQ(d.w.scene().ambientLight, colors::white);
    EXPECT_FALSE(d.obj("NightLight").activeSelf());
    d.w.tap(d.obj("NightModeToggle"));  // its own state: white as well on its first use
    EXPECT_EQ(d.w.scene().ambientLight, colors::white);
    d.w.tap(d.obj("NightModeToggle"));
    EXPECT_EQ(d.w.scene().ambientLight, colors::black);
    EXPECT_TRUE(d.obj("NightLight").activeSelf());
}

TEST(DefaultDashboardLook, ABackgroundTapDressesEveryFrame) {
    DefaultDashboard d;
    d.w.frames(1);
    d.w.tap(d.obj("Background"));
    EXPECT_EQ(d.texture("Background"), "Background2");
    // The frames are numbered Cornice_0 to Cornice_63; the name in the message tells which one was
    // left out.
    for (int k = 0; k < 64; ++k) {
        const std::string name = "Cornice_" + numbers::integer(k);
        EXPECT_EQ(d.texture(name.c_str()), "Background2") << name;
    }
}

// Finds the scene's single component of a type. A second one fails the test but the search goes
// on, and the last one found is returned. With none there is nothing to refer to, so it throws.
template <class T>
T& only(Scene& scene) {
    T* found = nullptr;
    for (auto* o : scene.objects())
        if (T* c = o->findComponent<T>()) {
            EXPECT_EQ(found, nullptr) << "a second " << T::kind << " on " << o->name();
            found = c;
        }
    if (!found) throw MissingComponent(std::string(T::kind) + " missing from the scene");
    return *found;
}

bool isDigit(const SceneObject& o) { return o.findComponent<DigitController>() != nullptr; }

TEST(DefaultDashboardLook, CarriesWhatEachLookComponentReaches) {
    DefaultDashboard d;
    Scene& scene = d.w.scene();

    auto& skins = d.obj("ButtonEventHost").component<ButtonEvents>("ButtonEvents");
    for (SceneObject* b : {skins.ButtonSkin, skins.ButtonNightMode}) {
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->button(), nullptr) << b->name();
        // The count is exact, so an action bound twice fails just as a missing one does.
        EXPECT_EQ(b->button()->pressActions.size(), 1u) << b->name();
        EXPECT_EQ(b->button()->releaseActions.size(), 1u) << b->name();
    }
    ASSERT_NE(skins.objectToReSkin, nullptr);
    EXPECT_NE(skins.objectToReSkin->renderer(), nullptr);
    EXPECT_NE(skins.NightLight, nullptr);

    auto& night = only<NightModeEvent>(scene);
    EXPECT_TRUE(night.object().pressSensitive);
    EXPECT_NE(night.NightLight, nullptr);
    auto& background = only<ChangeMaterialTexure>(scene);
    EXPECT_TRUE(background.object().pressSensitive);
    EXPECT_NE(background.object().renderer(), nullptr);

    auto& gear = d.obj("WidgetsGear").component<WidgetGearEngine>();
    // The array may hold more than maxWidget entries but not fewer; the cast keeps the comparison
    // signed.
    ASSERT_GE(int(gear.WidgetArray.size()), gear.maxWidget);
    for (auto* w : gear.WidgetArray) EXPECT_NE(w, nullptr);
    EXPECT_NE(d.obj("GEAR_CONTROLLER").findComponent<AutoRotate>(), nullptr);
    EXPECT_NE(only<Rotate>(scene).player, nullptr);

    auto& clock = only<ClockController>(scene);
    // Digits are checked by child position, so moving another object in among the first six fails
    // here.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(isDigit(clock.object().child(i))) << i;
    auto& date = only<DateController>(scene);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(isDigit(date.object().child(i))) << i;
    ASSERT_NE(date.dayOfWeek, nullptr);
    EXPECT_NE(date.dayOfWeek->renderer(), nullptr);
    auto& analog = only<OrologioAnalogico>(scene);
    EXPECT_TRUE(analog.Ore && analog.Minuti && analog.Secondi);
    auto& light = only<changeLightColor>(scene);
    ASSERT_NE(light.text, nullptr);
    EXPECT_NE(light.text->label(), nullptr);

    // 11 skins, 9 backgrounds and 7 days in two languages make 34 names, each loaded once,
    // including those no other test here shows.
    std::vector<std::string> pictures;
    for (int n = 1; n <= 11; ++n) pictures.push_back("skin_" + numbers::integer(n));
    for (int n = 1; n <= 9; ++n) pictures.push_back("Background" + numbers::integer(n));
    for (int day = 0; day <= 6; ++day)
        for (const char* suffix : {"_en", "_it"})
            pictures.push_back("w" + numbers::integer(day) + suffix);
    for (const auto& p : pictures) EXPECT_NE(d.w.platform.resources.loadTexture(p), nullptr) << p;
}

struct HandDirection {
    const char* time;
    int h, m, s;
    // The hour hand turns 30 degrees an hour: 3:00 is 90 degrees, tip at +x, and 18:00 comes round
    // to 180 degrees, tip at +z.
    float x, z;  // where the hour hand's tip points, seen from above (screen up is -z)
};

class DefaultAnalogClock : public ::testing::TestWithParam<HandDirection> {};

TEST_P(DefaultAnalogClock, HandsTurnClockwiseFromTwelve) {
    const HandDirection& c = GetParam();
    DefaultDashboard d;
    // Set before the frame, so that the hands are placed from this time.
    d.w.platform.clock.set(2024, 3, 7, c.h, c.m, c.s);
    d.w.frames(1);
    const Vec3 tip = rotate(d.obj("HourHand").worldRotation(), {0, 0, -1});
    EXPECT_NEAR(tip.x, c.x, 1e-4);
    // A tip at height 0 shows that the hand turns flat about the vertical axis, without tilting
    // out of the dial.
    EXPECT_NEAR(tip.y, 0, 1e-4);
    EXPECT_NEAR(tip.z, c.z, 1e-4);
    const Vec3 second = rotate(d.obj("SecondHand").worldRotation(), {0, 0, -1});
    // The tip has length 1, so z near -1 leaves nothing for x and y. The tolerance allows about
    // 0.8 degrees, well under the 6 of one second.
    EXPECT_NEAR(second.z, -1, 1e-4);  // whole minutes: the second hand at twelve
    // The hands lie above the dial, not under it.
    EXPECT_GT(d.obj("HourHand").worldPosition().y, d.obj("AnalogDial").worldPosition().y);
}

// The time field becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Times, DefaultAnalogClock,
                         ::testing::Values(HandDirection{"Twelve", 0, 0, 0, 0, -1},
                                           HandDirection{"Three", 3, 0, 0, 1, 0},
                                           HandDirection{"Six", 18, 0, 0, 0, 1},
                                           HandDirection{"Nine", 9, 0, 0, -1, 0}),
                         [](const auto& info) { return std::string(info.param.time); });

}  // namespace
}  // namespace cruscotto
