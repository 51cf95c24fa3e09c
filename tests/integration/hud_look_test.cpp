// The HUD look on the default dashboard: black wherever glass would show a veil, the dials in
// their HUD faces, the texts in one colour, the marks and the pictures left as they are, and the
// night look still at work; without look.hud, the dashboard as it was.
#include "core/hud_look.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/button_events.hpp"
#include "displays/digit_controller.hpp"
#include "tests/app/default_scene.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

struct Dashboard {
    testing::HeadlessWorld w;
    explicit Dashboard(bool hud, bool mph = false) {
        w.platform.config.look.hud = hud;
        if (mph) w.platform.config.units.speed = UnitsConfig::Speed::mph;
        w.engine = std::make_unique<Engine>(testing::loadDefaultScene(w.platform.resources),
                                            w.platform.services());
        w.frames(1);
    }
    SceneObject& obj(const char* name) { return w.scene().require(name); }
    Color color(const char* name) { return obj(name).requireRenderer().material.color; }
    std::string texture(const char* name) {
        const TextureRef& t = obj(name).requireRenderer().material.mainTexture;
        return t ? t->name() : "-";
    }
};

TEST(HudLook, BlackWhereGlassWouldShowAVeil) {
    Dashboard d(true);
    for (const char* surface :
         {"Background", "Cornice_0", "Cornice_63", "FacePlate_3", "SpeedometerBezel",
          "RewindButton", "PageBand", "TopBandStrip", "MapFrame", "WidgetsGear", "AppPlaneGui"})
        EXPECT_EQ(d.color(surface), colors::black) << surface;
    EXPECT_FALSE(d.obj("SkinPlate").activeSelf()) << "the skin's lines and glows";
    EXPECT_EQ(d.obj("ButtonSkin").button()->panelColor, colors::black);
    // A digit's unlit segments, the faint 8, are a veil too; the lit ones stay lit.
    SceneObject& page = d.obj("DIGIT_PAGE_NUM");
    const auto& digit = page.component<DigitController>();
    EXPECT_EQ(digit.c_off, colors::black);
    d.obj("DIGIT_SOUNDS").component<DigitController>().setNumber(1);
    EXPECT_EQ(d.obj("DIGIT_SOUNDS").child(DigitController::up).requireRenderer().material.color,
              colors::black);
    EXPECT_EQ(page.child(DigitController::up).requireRenderer().material.color, digit.c_on);
    // The dials wear their HUD faces; the marks and pictures keep what they show.
    EXPECT_EQ(d.texture("TACHIMETRO"), "dial/speed_hud");
    EXPECT_EQ(d.texture("ComapssGear"), "dial/compass_hud");
    EXPECT_EQ(d.texture("AnalogDial"), "dial/clock_hud");
    EXPECT_EQ(d.color("SpeedNeedleShape"), (Color{1.0f, 0.36f, 0.16f, 1}));
    EXPECT_EQ(d.texture("MapArea"), "ui/map_idle");
    const Color hud = d.obj("HudLook").component<HudLook>().hudColor;
    EXPECT_EQ(d.obj("SPEED").requireTextMesh().style.color, hud);
    EXPECT_EQ(d.obj("KILOMETRI").requireTextMesh().style.color, hud);
}

// The speedometer picks its mph face at start; the HUD takes that face's own HUD picture.
TEST(HudLook, TheMphDialHasItsHudFace) {
    Dashboard d(true, true);
    EXPECT_EQ(d.texture("TACHIMETRO"), "dial/speed_mph_hud");
}

TEST(HudLook, TheNightLookAndTheAmbientLightStillAct) {
    Dashboard d(true);
    d.w.tap(d.obj("NightModeToggle"));
    EXPECT_EQ(d.w.scene().ambientLight, colors::white) << "its first use";
    d.w.tap(d.obj("NightModeToggle"));
    EXPECT_EQ(d.w.scene().ambientLight, colors::black);
    EXPECT_TRUE(d.obj("NightLight").activeSelf());
    d.w.platform.device.pointerAt = {0, 10};
    d.w.engine->touch(d.w.platform.device.pointerAt);
    d.w.frames(1);
    const Color red = d.w.scene().ambientLight;
    EXPECT_NEAR(red.r, 1, 1e-5) << "red from the left edge";
    EXPECT_NEAR(red.g + red.b, 0, 1e-5);
}

TEST(HudLook, WithoutTheKeyNothingChanges) {
    Dashboard plain(false);
    EXPECT_EQ(plain.texture("TACHIMETRO"), "dial/speed");
    EXPECT_EQ(plain.texture("Background"), "Background1");
    EXPECT_EQ(plain.color("Background"), colors::white);
    EXPECT_EQ(plain.color("FacePlate_3"), (Color{0.075f, 0.09f, 0.11f, 1}));
    EXPECT_TRUE(plain.obj("SkinPlate").activeSelf());
    EXPECT_EQ(plain.obj("ButtonSkin").button()->panelColor, (Color{0.10f, 0.12f, 0.15f, 0.80f}));
    EXPECT_FALSE(plain.obj("HudLook").component<HudLook>().applied);
}

// Glass shows whatever is brighter than black: a HUD face is black, and every mark on it is the
// one colour at some coverage (its edges blend into black), never a grey or a gradient of its own.
TEST(HudLook, TheHudFacesAreBlackAndOneColour) {
    testing::HeadlessWorld w;
    for (const char* name :
         {"dial/speed_hud", "dial/speed_mph_hud", "dial/compass_hud", "dial/clock_hud"}) {
        TextureRef t = w.platform.resources.loadTexture(name);
        ASSERT_TRUE(t) << name;
        const Image& img = t->image();
        long marks = 0, off = 0;
        for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
            const float r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
            if (img.rgba[i + 3] < 128 || b < 24) continue;  // outside the disc, or black
            ++marks;
            // The HUD colour is (0.42, 0.86, 1.0): r and g in those shares of b.
            if (std::abs(r / b - 0.42f) > 0.08f || std::abs(g / b - 0.86f) > 0.08f) ++off;
        }
        EXPECT_GT(marks, 2000) << name << ": the marks are there";
        EXPECT_LT(off, marks / 200) << name << ": pixels of another colour";
    }
}

}  // namespace
}  // namespace cruscotto
