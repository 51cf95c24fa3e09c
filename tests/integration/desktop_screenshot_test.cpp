// The default dashboard drawn for real (SDL's offscreen driver, Mesa's software GL) and looked
// at the way a person would: is it all there, can the texts and digits be read, does a tap on
// the forward button turn the carousel. Not a pixel-exact comparison.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "core/camera_animator.hpp"
#include "displays/change_light_color.hpp"
#include "displays/digit_controller.hpp"
#include "engine/view/picking.hpp"
#include "launcher/app_launcher.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "tests/support/offscreen_video.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/private_bus.hpp"
#include "tests/support/temp_dir.hpp"
#include "widgets/media_widget.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    float r, g, b;
};

class DesktopScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::keepOffscreenVideoLoaded(); }

    void SetUp() override { start(1280, 720); }
    // The dashboard in a window of width x height.
    void start(int width, int height) {
        dir = fs::temp_directory_path() / ("cruscotto-screenshot-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A real config file; every service on this machine, on a port where nobody listens.
        std::ofstream(dir / "config.toml")
            << "[window]\nwidth = " << width << "\nheight = " << height << R"(
[paths]
data = "data"
[weather]
ip_echo_url = "http://127.0.0.1:9"
geolocation_url = "http://127.0.0.1:9"
service_url = "http://127.0.0.1:9"
icon_url = "http://127.0.0.1:9"
)";
        ConfigLoader loader([this](const char* name) -> const char* {
            if (std::string(name) == "HOME") return dir.c_str();
            return nullptr;
        });
        auto loaded = loader.load((dir / "config.toml").string());
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        Config c = loaded.config;
        c.paths.assets = CRUSCOTTO_ASSETS_DIR;
        c.app.mapServiceUrl = "http://127.0.0.1:9/wms";
        c.app.location.source = LocationConfig::Source::fixed;
        log = std::make_unique<std::ostringstream>();
        runtime = std::make_unique<DesktopRuntime>(c, DesktopOptions{}, *log);
        frames(5);
    }
    // A few desktop applications of the test's own (so the selector and the buttons show names),
    // not the machine's, until the test ends.
    void useOwnApps() {
        apps = fs::temp_directory_path() / ("cruscotto-shape-apps-" + std::to_string(::getpid()));
        fs::create_directories(apps / "applications");
        const char* entries[][2] = {{"maps", "Maps;Utility;"},
                                    {"music", "AudioVideo;Audio;Player;"},
                                    {"videos", "AudioVideo;Video;Player;"},
                                    {"podcasts", "AudioVideo;Audio;Feed;"},
                                    {"software", "System;PackageManager;"},
                                    {"office", "Office;"}};
        const char* names[] = {"Maps",     "Rhythmbox", "Videos",
                               "Podcasts", "Software",  "LibreOffice Writer"};
        for (int i = 0; i < 6; ++i)
            std::ofstream(apps / "applications" / (std::string(entries[i][0]) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=" << names[i]
                << "\nExec=true\nCategories=" << entries[i][1] << "\n";
        for (const char* v : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(v, apps.c_str(), 1);
        }
    }
    void TearDown() override {
        runtime.reset();
        fs::remove_all(dir);
        for (auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        saved.clear();
        if (!apps.empty()) fs::remove_all(apps);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime->step(1.0 / 60);
    }
    // Frames until the speedometer's needle has come to rest (it eases in from where the scene
    // has it), so a picture shows it where the speed text says; its angle then.
    float settledNeedle() {
        SceneObject& needle = object("TACHIMETRO_LANCETTA");
        float last = -1;
        for (int i = 0; i < 600 && needle.localEulerAngles().y != last; ++i) {
            last = needle.localEulerAngles().y;
            frames(1);
        }
        return needle.localEulerAngles().y;
    }
    SceneObject& object(const std::string& name) { return runtime->engine().scene().require(name); }
    // Where a world point lands, in image rows top to bottom.
    void imagePoint(Vec3 world, int& x, int& y) {
        Vec3 p = runtime->view().project(world);
        x = int(std::lround(p.x));
        y = int(std::lround(runtime->view().height() - p.y));
    }
    static Rgb pixel(const Image& img, int x, int y) {
        x = std::clamp(x, 0, img.width - 1);
        y = std::clamp(y, 0, img.height - 1);
        const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
    }
    static float distance(Rgb a, Color b) {
        return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                         (a.b - b.b) * (a.b - b.b));
    }
    // Lit or not, for each segment of a digit, as the pixels at the segments' centres show.
    std::string litPattern(const Image& img, SceneObject& digit, Color on, Color off) {
        std::string pattern;
        for (int i = 0; i < 7; ++i) {
            int x, y;
            imagePoint(digit.child(i).worldPosition(), x, y);
            Rgb seen = pixel(img, x, y);
            pattern += distance(seen, on) < distance(seen, off) ? '1' : '0';
        }
        return pattern;
    }
    // What the scene holds: which segments the digit's renderers have lit.
    static std::string heldPattern(SceneObject& digit, Color on) {
        std::string pattern;
        for (int i = 0; i < 7; ++i)
            pattern += digit.child(i).requireRenderer().material.color == on ? '1' : '0';
        return pattern;
    }
    // Share of pixels in a box (image rows top down) close to a colour.
    static double shareNear(const Image& img, int x0, int y0, int x1, int y1, Color c, float tol) {
        int near = 0, all = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x, ++all)
                if (distance(pixel(img, x, y), c) < tol) ++near;
        return all ? double(near) / all : 0;
    }
    void save(const Image& img, const std::string& name) {
        testing::writePngFile(img, (fs::path(CRUSCOTTO_ASSETS_DIR).parent_path() / name).string());
    }
    // A press held for `held` frames, then its release, at pixel (px, py), origin bottom left.
    void click(float px, float py, int held = 1) {
        // Window coordinates: origin top left (the window is not scaled here).
        int h = runtime->window().height();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = int(px);
        e.button.y = int(h - py);
        SDL_PushEvent(&e);
        frames(held);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        frames(1);
    }
    void clickAt(Vec3 world, int held = 1) {
        Vec3 p = runtime->view().project(world);
        click(p.x, p.y, held);
    }

    fs::path dir;
    std::unique_ptr<std::ostringstream> log;
    std::unique_ptr<DesktopRuntime> runtime;
    fs::path apps;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DesktopScreenshotTest, TheDashboardFillsTheFrame) {
    // No position: "---" and the needle at the dial's zero, 230 degrees.
    EXPECT_NEAR(settledNeedle(), 230, 0.01f);
    Image img = runtime->screenshot();
    save(img, "dashboard.png");
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    // Nothing of a loud clear colour shows: the dashboard's base covers the frame.
    const Color magenta{1, 0, 1, 1};
    runtime->renderer().clearColor = magenta;
    Image cleared = runtime->screenshot();
    EXPECT_LT(shareNear(cleared, 0, 0, img.width, img.height, magenta, 0.05f), 0.001);
    // The instruments sit where the layout puts them, all inside the frame: speedometer left,
    // carousel in the middle, compass right, the clock in the top band.
    struct Expected {
        const char* name;
        float minX, maxX, minY, maxY;  // fractions of the frame, rows top down
    } expected[] = {{"TACHIMETRO", 0.05f, 0.4f, 0.2f, 0.8f},
                    {"AppGear", 0.35f, 0.65f, 0.2f, 0.8f},
                    {"ComapssGear", 0.6f, 0.95f, 0.05f, 0.8f},
                    {"DIGIT_PAGE_NUM", 0.4f, 0.6f, 0.6f, 0.98f}};
    for (auto& e : expected) {
        int x, y;
        imagePoint(object(e.name).worldPosition(), x, y);
        EXPECT_GE(x, e.minX * img.width) << e.name;
        EXPECT_LE(x, e.maxX * img.width) << e.name;
        EXPECT_GE(y, e.minY * img.height) << e.name;
        EXPECT_LE(y, e.maxY * img.height) << e.name;
    }
}

TEST_F(DesktopScreenshotTest, ThePageDigitShowsEight) {
    SceneObject& digit = object("DIGIT_PAGE_NUM");
    auto& d = digit.component<DigitController>();
    Image img = runtime->screenshot();
    // 8 lights every segment; the pixels must show all seven lit.
    EXPECT_EQ(heldPattern(digit, d.c_on), "1111111");
    EXPECT_EQ(litPattern(img, digit, d.c_on, d.c_off), "1111111");
}

TEST_F(DesktopScreenshotTest, TheSpeedTextIsLegible) {
    SceneObject& speed = object("SPEED");
    TextMesh& text = speed.requireTextMesh();
    ASSERT_FALSE(text.text->empty());
    Image with = runtime->screenshot();
    std::string shown = text.text;
    text.text = std::string();
    Image without = runtime->screenshot();
    text.text = shown;

    // The text's box: one line of the style's height, at most 0.8 of it per character.
    float h = text.style.size, w = text.style.size * 0.8f * float(shown.size());
    Vec3 c = speed.worldPosition();
    int x0, y0, x1, y1;
    imagePoint({c.x - w / 2, c.y, c.z - h / 2}, x0, y0);
    imagePoint({c.x + w / 2, c.y, c.z + h / 2}, x1, y1);
    ASSERT_GE(y1 - y0, 18) << "a line lower than 18 px at 720p";
    int inside = 0, glyphColoured = 0, outside = 0, all = 0;
    const int margin = y1 - y0;
    for (int y = y0 - margin; y < y1 + margin; ++y)
        for (int x = x0 - margin; x < x1 + margin; ++x) {
            Rgb a = pixel(with, x, y), b = pixel(without, x, y);
            bool changed =
                std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f;
            bool inBox = x >= x0 && x < x1 && y >= y0 && y < y1;
            all += inBox;
            if (!changed) continue;
            if (!inBox) {
                ++outside;
                continue;
            }
            ++inside;
            // Glyph pixels, anti-aliased edges included, move toward the text's colour.
            if (distance(a, text.style.color) < distance(b, text.style.color)) ++glyphColoured;
        }
    // Strokes of the text's colour fill part of the box, not none and not all of it, and the
    // text stays inside its box.
    EXPECT_GT(double(inside) / all, 0.05);
    EXPECT_LT(double(inside) / all, 0.7);
    EXPECT_GT(double(glyphColoured) / std::max(inside, 1), 0.9);
    EXPECT_EQ(outside, 0);
}

// The dashboard with mpv playing on a bus of the test's own, which the window's media players
// are told of as a session bus is.
class PanelScreenshotTest : public DesktopScreenshotTest {
protected:
    void SetUp() override {
        if (!testing::haveMpvMpris()) GTEST_SKIP() << "mpv, mpv-mpris or dbus-daemon missing";
        ASSERT_TRUE(bus.up());
        testing::writeTaggedWav(music.file("tone.wav"), "Test Band", "Tone Song", 240);
        mpv = testing::startMpv(bus, music.file("tone.wav"), 83);
        useOwnApps();
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const std::optional<std::string> saved =
            old ? std::optional<std::string>(old) : std::nullopt;
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        start(1280, 720);
        if (saved)
            setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    testing::PrivateBus bus;
    TempDir music{"cruscotto-music"};
    std::unique_ptr<testing::ChildProcess> mpv;
};

// The panel beside the widget gear with now playing in front, and then with the trip meters:
// their texts are drawn where they were placed, in their own colour, high enough to read, and
// inside the panel; the pictures are the documentation's.
TEST_F(PanelScreenshotTest, TheFrontWidgetsContentIsLegibleInThePanel) {
    const MediaWidget& media = object("Widget_0").component<MediaWidget>();
    ASSERT_TRUE(testing::waitUntil(20, [&] {
        frames(1);
        return media.title == "Tone Song" && !object("MediaTime").requireTextMesh().text->empty();
    })) << log->str();
    int gx0, gy0, gx1, gy1;
    const Vec3 glass = object("WidgetPanelGlass").worldPosition();
    imagePoint({glass.x - 9.87f / 2, glass.y, glass.z - 0.61f}, gx0, gy0);
    imagePoint({glass.x + 9.87f / 2, glass.y, glass.z + 0.61f}, gx1, gy1);
    // A text that lies left of its maximum width, as the panel's do (the time right of it).
    auto legible = [&](const char* name) {
        SceneObject& o = object(name);
        TextMesh& t = o.requireTextMesh();
        const std::string shown = t.text;
        ASSERT_FALSE(shown.empty()) << name;
        const Image with = runtime->screenshot();
        t.text = std::string();
        const Image without = runtime->screenshot();
        t.text = shown;
        const Vec3 c = o.worldPosition();
        int x0, y0, x1, y1;
        imagePoint({c.x, c.y, c.z - t.style.size / 2}, x0, y0);
        imagePoint({c.x, c.y, c.z + t.style.size / 2}, x1, y1);
        EXPECT_GE(y1 - y0, 18) << name << ": a line lower than 18 px at 720p";
        int changed = 0, outside = 0, coloured = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                const Rgb a = pixel(with, x, y), b = pixel(without, x, y);
                if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) <= 0.1f)
                    continue;
                ++changed;
                if (x < gx0 || x >= gx1 || y < gy0 || y >= gy1) ++outside;
                if (distance(a, t.style.color) < distance(b, t.style.color)) ++coloured;
            }
        EXPECT_GT(changed, 20 * (y1 - y0)) << name << " is not drawn";
        EXPECT_EQ(outside, 0) << name << " runs out of the panel";
        EXPECT_GT(double(coloured) / std::max(changed, 1), 0.9) << name;
    };
    legible("MediaTitle");
    legible("MediaArtist");
    legible("MediaTime");
    ASSERT_TRUE(object("MediaProgress").activeInHierarchy());
    // For the picture: the needle at rest.
    settledNeedle();
    save(runtime->screenshot(), "now-playing-1280x720.png");

    object("WidgetsGear").component<WidgetGearEngine>().NextWidget();
    frames(120);
    ASSERT_FALSE(object("MediaContent").activeInHierarchy());
    ASSERT_TRUE(object("TripContent").activeInHierarchy());
    for (const char* name :
         {"TripDistanceA", "TripTimeA", "TripDetailA", "TripDistanceB", "TripTimeB", "TripDetailB"})
        legible(name);
    save(runtime->screenshot(), "trips-1280x720.png");
}

TEST_F(DesktopScreenshotTest, TheClockDigitsShowWhatTheClockHolds) {
    Scene& scene = runtime->engine().scene();
    SceneObject* clock = nullptr;
    for (auto* o : scene.objects())
        if (o->findComponent("ClockController")) clock = o;
    if (!clock) clock = scene.find("Clock");
    ASSERT_NE(clock, nullptr);
    ASSERT_GE(clock->childCount(), 6);
    Image img = runtime->screenshot();
    for (int d = 0; d < 6; ++d) {
        SceneObject& digit = clock->child(d);
        auto* controller = digit.findComponent<DigitController>();
        ASSERT_NE(controller, nullptr) << digit.name();
        Color on = controller->c_on, off = controller->c_off;
        std::string held = heldPattern(digit, on);
        // Every figure lights at least two segments.
        EXPECT_GE(std::count(held.begin(), held.end(), '1'), 2) << digit.name();
        EXPECT_EQ(litPattern(img, digit, on, off), held) << digit.name();
    }
}

TEST_F(DesktopScreenshotTest, WhatIsLeftOutCouldNotHaveBeenSeen) {
    // At rest, between two pages and part way round: the frame drawn with everything sent to
    // the GPU and the one drawn without what is culled are the same to the bit.
    SceneObject& drum = object("AppGear");
    int hidden = 0;
    for (float angle : {0.f, 22.5f, 45.f, 100.f, 200.f, 333.f}) {
        drum.setLocalEulerAngles({angle, 0, 0});
        runtime->renderer().cull = false;
        Image all = runtime->screenshot();
        runtime->renderer().cull = true;
        Image culled = runtime->screenshot();
        hidden += runtime->renderer().stats().hidden;
        EXPECT_EQ(all.rgba, culled.rgba) << angle;
    }
    // And the far faces are indeed left out.
    EXPECT_GT(hidden, 6 * 20);
}

TEST_F(DesktopScreenshotTest, ThePictureLeftOutOfTheSkinWasWhollyTransparent) {
    // The skin drawn whole and without its empty cells: the same frame, but for the last bit of
    // a few channels where the plane is cut into other triangles.
    runtime->renderer().trim = false;
    Image all = runtime->screenshot();
    const int wholeTriangles = runtime->renderer().stats().triangles;
    runtime->renderer().trim = true;
    Image trimmed = runtime->screenshot();
    EXPECT_NE(runtime->renderer().stats().triangles, wholeTriangles) << "nothing was left out";
    ASSERT_EQ(all.rgba.size(), trimmed.rgba.size());
    int differ = 0, most = 0;
    for (std::size_t i = 0; i < all.rgba.size(); ++i) {
        const int d = std::abs(int(all.rgba[i]) - int(trimmed.rgba[i]));
        differ += d != 0;
        most = std::max(most, d);
    }
    EXPECT_LE(most, 1);
    EXPECT_LT(differ, 1000);
}

TEST_F(DesktopScreenshotTest,
       TheSelectorClosesFromItsCloseControlOrATapBesideItAndNotBetweenCells) {
    auto& animator = object("AppGear").component<CameraAnimator>();
    SceneObject& panel = object("AppPlaneGui");
    auto open = [&] {
        // A long press on the first app button slides the panel in.
        clickAt(object("Cylinder_0").worldPosition(), 75);
        frames(90);
        ASSERT_FALSE(animator.AppSelectorOpenng) << "arrived";
        ASSERT_GT(panel.localPosition().x, -0.02f);
    };
    auto closing = [&] { return animator.AppSelectorClosing || panel.localPosition().x <= -4.5f; };
    open();
    save(runtime->screenshot(), "selector.png");
    // It says which button it sets: the first, bound to nothing yet.
    EXPECT_EQ(object("SelectorTitle").requireTextMesh().text.get(), "Choose the app for: Button 1");
    const std::string bound = object("Cylinder_0").component<AppLauncher>().AppPackageName;
    // Between two cells, on the panel itself: it stays.
    Vec3 a = object("Cube (0)").worldPosition(), b = object("Cube (1)").worldPosition();
    clickAt({(a.x + b.x) / 2, a.y, a.z});
    frames(5);
    EXPECT_FALSE(closing());
    clickAt(object("SelectorClose").worldPosition());
    EXPECT_TRUE(closing());
    frames(60);
    EXPECT_LE(panel.localPosition().x, -4.5f);

    open();
    // Beside the panel, over the bottom of the dashboard.
    clickAt({2, 0, 4.1f});
    EXPECT_TRUE(closing());
    frames(60);
    EXPECT_LE(panel.localPosition().x, -4.5f);
    EXPECT_EQ(object("Cylinder_0").component<AppLauncher>().AppPackageName, bound)
        << "nothing bound";
    EXPECT_FALSE(object("SelectorBackdrop").activeInHierarchy());
}

TEST_F(DesktopScreenshotTest, ATapOnTheNightButtonIsTheButtonsNotAColourPick) {
    Scene& scene = runtime->engine().scene();
    const InterfaceButton& night = *object("ButtonNightMode").button();
    const ScreenRect r = runtime->view().placeControl(night.x, night.y, night.width, night.height);
    ASSERT_LT(r.y + r.height / 2, 360.f) << "the button sits in the lower half";
    click(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(scene.ambientLight, colors::white);
    click(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(scene.ambientLight, colors::black);
    frames(30);
    EXPECT_EQ(scene.ambientLight, colors::black) << "the night look stays";
    // A tap on the dashboard itself (the speedometer's face lies on the background) picks.
    const Vec3 dial = runtime->view().project(object("TACHIMETRO").worldPosition());
    ASSERT_LT(dial.y, 360.f);
    click(dial.x, dial.y);
    EventLog quiet;
    HeadlessLog log(quiet);
    const Color want = changeLightColor::toRGB(float(int(dial.x)) * 360.0f / 1280, 100, 50, 0, log);
    EXPECT_NEAR(scene.ambientLight.get().r, want.r, 1e-5f);
    EXPECT_NEAR(scene.ambientLight.get().g, want.g, 1e-5f);
    EXPECT_NEAR(scene.ambientLight.get().b, want.b, 1e-5f);
}

TEST_F(DesktopScreenshotTest, ATapOnTheForwardButtonTurnsTheCarousel) {
    SceneObject& forward = object("ForwardButton");
    auto& animator = object("AppGear").component<CameraAnimator>();
    float before = animator.nextAngle;
    Vec3 p = runtime->view().project(forward.worldPosition());
    click(p.x, p.y);
    EXPECT_NE(animator.nextAngle, before);
    Vec3 startAngles = object("AppGear").localEulerAngles();
    frames(90);
    Vec3 endAngles = object("AppGear").localEulerAngles();
    EXPECT_NE(startAngles, endAngles);
    EXPECT_NEAR(endAngles.x, animator.nextAngle, 1.0f);
    // And the page digit no longer shows 8.
    SceneObject& digit = object("DIGIT_PAGE_NUM");
    auto& d = digit.component<DigitController>();
    Image img = runtime->screenshot();
    save(img, "dashboard-after-forward.png");
    EXPECT_NE(litPattern(img, digit, d.c_on, d.c_off), "1111111");
}

}  // namespace
}  // namespace cruscotto

namespace cruscotto {
namespace {

Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r, img.rgba[i + 1] = g, img.rgba[i + 2] = b, img.rgba[i + 3] = 255;
    }
    return img;
}

TEST_F(DesktopScreenshotTest, ChangedPixelsAreShownAndOversizedPicturesStillDraw) {
    SceneObject& map = object("MapArea");
    // Without a fix the no-position sign covers the map; this looks at the map's own picture.
    object("MapNoPosition").setActive(false);
    Renderer& r = map.requireRenderer();
    r.material.color = colors::white;
    auto texture = std::make_shared<Texture>("test", solid(2, 2, 255, 0, 0));
    r.setTexture("_MainTex", texture);
    int x, y;
    imagePoint(map.worldPosition(), x, y);
    auto dominant = [&](const Image& img) {
        Rgb p = pixel(img, x, y);
        return p.r > 2 * std::max(p.g, p.b)   ? 'r'
               : p.g > 2 * std::max(p.r, p.b) ? 'g'
               : p.b > 2 * std::max(p.r, p.g) ? 'b'
                                              : '?';
    };
    EXPECT_EQ(dominant(runtime->screenshot()), 'r');
    // The same texture with new pixels (a map tile arriving): drawn anew, not the old upload.
    texture->replace(solid(2, 2, 0, 255, 0));
    EXPECT_EQ(dominant(runtime->screenshot()), 'g');
    // Larger than the renderer takes: scaled down, still drawn.
    texture->replace(solid(4100, 8, 0, 0, 255));
    EXPECT_EQ(dominant(runtime->screenshot()), 'b');
}

}  // namespace
}  // namespace cruscotto

namespace cruscotto {
namespace {

struct Shape {
    int width, height;
};

// A pixel box, rows top down.
struct Box {
    float x0, y0, x1, y1;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// The dashboard on screens of every shape a car or a desk has, with a few desktop applications
// of its own (so the selector and the buttons show names), not the machine's.
class ScreenShapes : public DesktopScreenshotTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        useOwnApps();
        start(GetParam().width, GetParam().height);
    }
    std::string sizeName() const {
        return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }
    // Where an object's meshes (its own and its children's) land on the screen, rows top down.
    Box box(const SceneObject& o, const View& v) {
        Box out{1e9f, 1e9f, -1e9f, -1e9f};
        if (const Renderer* r = o.renderer(); r && !r->mesh.primitive.empty()) {
            const Bounds& b = meshes.get(r->mesh).bounds;
            const Mat4 world = worldMatrix(o);
            for (int k = 0; k < 8; ++k) {
                Vec3 corner{k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y,
                            k & 4 ? b.max.z : b.min.z};
                Vec3 p = v.project(transformPoint(world, corner));
                const float y = float(v.height()) - p.y;
                out = {std::min(out.x0, p.x), std::min(out.y0, y), std::max(out.x1, p.x),
                       std::max(out.y1, y)};
            }
        }
        for (int i = 0; i < o.childCount(); ++i) {
            Box c = box(o.child(i), v);
            out = {std::min(out.x0, c.x0), std::min(out.y0, c.y0), std::max(out.x1, c.x1),
                   std::max(out.y1, c.y1)};
        }
        return out;
    }
    MeshLibrary meshes;
};

TEST_P(ScreenShapes, NothingParkedShowsAndTheInstrumentsStayInside) {
    const int w = GetParam().width, h = GetParam().height;
    const View v = runtime->view();
    const Color magenta{1, 0, 1, 1};
    // The dashboard's base covers the whole screen.
    runtime->renderer().clearColor = magenta;
    Image cleared = runtime->screenshot();
    EXPECT_LT(shareNear(cleared, 0, 0, w, h, magenta, 0.05f), 0.0005) << "the clear colour shows";
    runtime->renderer().clearColor = colors::black;

    // The instruments and controls, all of them on the screen.
    for (const char* name :
         {"TACHIMETRO",  "SpeedometerBezel", "OdometerReset",    "ComapssGear",   "CompassBezel",
          "MapFrame",    "MapZoomInButton",  "MapZoomOutButton", "AnalogBezel",   "GEAR_CONTROLLER",
          "WidgetsGear", "NightModeToggle",  "RewindButton",     "ForwardButton", "WidgetButton",
          "FacePlate_0", "HourTens",         "SecondUnits",      "DayTens",       "YearUnits",
          "DayOfWeek",   "DIGIT_TEMP1",      "WeatherCondition"}) {
        Box b = box(object(name), v);
        EXPECT_TRUE(b.x0 >= -1 && b.y0 >= -1 && b.x1 <= w + 1 && b.y1 <= h + 1)
            << name << " at " << b.x0 << "," << b.y0 << " .. " << b.x1 << "," << b.y1;
    }
    // The picture (after the boxes: the logo gear turns, and its square bounds with it).
    EXPECT_NEAR(settledNeedle(), 230, 0.01f) << "the picture shows the needle at rest";
    save(runtime->screenshot(), "dashboard-" + sizeName() + ".png");
    // The interface controls stay on the dashboard's frame, where they were placed.
    const ScreenRect frame = v.dashboardFrame();
    for (const char* name : {"ButtonSkin", "ButtonNightMode"}) {
        const InterfaceButton& b = *object(name).button();
        ScreenRect r = v.placeControl(b.x, b.y, b.width, b.height);
        EXPECT_TRUE(r.x >= frame.x && r.y >= frame.y && r.x + r.width <= frame.x + frame.width &&
                    r.y + r.height <= frame.y + frame.height)
            << name;
    }

    // What waits out of view, painted a loud colour, does not show.
    auto paint = [&](SceneObject& root, auto& self) -> void {
        if (Renderer* r = root.renderer()) {
            r->material.color = magenta;
            r->material.mainTexture = nullptr;
            r->material.transparent = false;
            r->material.unlit = true;
        }
        if (TextMesh* t = root.textMesh()) {
            t->text = "PARKED";
            t->style.color = magenta;
        }
        for (int i = 0; i < root.childCount(); ++i) self(root.child(i), self);
    };
    paint(object("SelectorRig"), paint);
    paint(object("SelectorBackdrop"), paint);
    Image parked = runtime->screenshot();
    EXPECT_EQ(shareNear(parked, 0, 0, w, h, magenta, 0.2f), 0) << "the parked selector shows";
}

TEST_P(ScreenShapes, TheCarouselOffersEachDesktopAppOnceThenBinding) {
    std::map<std::string, int> offered;
    for (int k = 0; k < 64; ++k) {
        SceneObject& b = object("Cylinder_" + std::to_string(k));
        const std::string& package = b.component<AppLauncher>().AppPackageName;
        const std::string caption =
            object("CylinderName_" + std::to_string(k)).requireTextMesh().text.get();
        if (k < 6) {
            EXPECT_EQ(package.rfind("promoted:", 0), 0u) << k << " " << package;
            EXPECT_FALSE(caption.empty()) << k;
            ++offered[package];
        } else {
            EXPECT_EQ(package, "") << k;
            EXPECT_EQ(b.requireRenderer().material.mainTexture->name(), "ui/empty_cell") << k;
        }
    }
    EXPECT_EQ(offered.size(), 6u) << "each of the six apps once";
    // The car's kinds first: maps, then music, video and podcasts, the software centre, then
    // the office suite, which suits no car.
    EXPECT_EQ(object("Cylinder_0").component<AppLauncher>().AppPackageName,
              "promoted:maps.desktop");
    EXPECT_EQ(object("Cylinder_5").component<AppLauncher>().AppPackageName,
              "promoted:office.desktop");
}

// Under the front face's turn of the drum or elsewhere on the dashboard, not on a face turned
// away from the viewer.
bool inView(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p->name().rfind("Face_", 0) == 0) return p->name() == "Face_0";
    return true;
}

TEST_P(ScreenShapes, TouchTargetsAndTextsStayLargeEnough) {
    const bool car7inch = GetParam().width == 800 && GetParam().height == 480;
    const View v = runtime->view();
    // The compass shows its coordinates after its first poll; the weather, once it has a place.
    for (int i = 0; i < 6; ++i) runtime->step(0.5);
    ASSERT_FALSE(object("TxtLat").textMesh()->text->empty());
    object("Country").requireTextMesh().text = "Country : IT\nPlace   : Roma";
    auto check = [&](const char* state) {
        for (SceneObject* o : runtime->engine().scene().objects()) {
            if (!o->activeInHierarchy() || !inView(*o)) continue;
            // Every text a driver reads: a line at least 18 px high. The map's credit line is
            // the map makers' small print, as under any map: at 18 px it would be twice as wide
            // as the map on a small screen.
            if (const TextMesh* t = o->textMesh();
                t && !t->text->empty() && o->name() != "MapAttribution") {
                const Mat4 world = worldMatrix(*o);
                Vec3 a = v.project(transformPoint(world, {0, 0, 0}));
                Vec3 b = v.project(transformPoint(world, {0, 0, t->style.size}));
                EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), 18.f)
                    << state << ": \"" << t->text.get() << "\" on " << o->name();
            }
            if (const UiLabel* l = o->label(); l && !l->text->empty()) {
                EXPECT_GE(l->style.size.get() * v.controlScale(), 18.f)
                    << state << ": " << o->name();
            }
            if (const InterfaceButton* b = o->button()) {
                EXPECT_GE(b->captionSize.get() * v.controlScale(), 18.f)
                    << state << ": " << o->name();
                if (car7inch) {
                    EXPECT_GE(std::min(b->width, b->height) * v.controlScale(), 60.f) << o->name();
                }
            }
            // Every touch target 9 mm across on a 7-inch 800x480 screen.
            const std::string& n = o->name();
            if (car7inch && o->pressSensitive && o->renderer() && n != "Background" &&
                n != "SelectorBackdrop" && n != "AppPlaneGui") {
                Box box = this->box(*o, v);
                EXPECT_GE(std::min(box.width(), box.height()), 60.f) << state << ": " << n;
            }
        }
    };
    check("dashboard");
    // The trip meters in front of the widget gear, in the panel beside it.
    object("WidgetsGear").component<WidgetGearEngine>().NextWidget();
    frames(2);
    ASSERT_TRUE(object("TripRowA").activeInHierarchy());
    check("trips");
    // The selector in view, as a long press brings it.
    object("AppPlaneGui").setLocalPosition({0, 0.23f, 0.66f});
    frames(2);
    save(runtime->screenshot(), "selector-" + sizeName() + ".png");
    ASSERT_TRUE(object("SelectorBackdrop").activeInHierarchy());
    check("selector");
    // The panel and its cells lie inside the screen.
    Box panel = box(object("AppPlaneGui"), v);
    EXPECT_TRUE(panel.x0 >= 0 && panel.y0 >= 0 && panel.x1 <= v.width() && panel.y1 <= v.height())
        << panel.x0 << "," << panel.y0 << " .. " << panel.x1 << "," << panel.y1;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenShapes,
                         ::testing::Values(Shape{1280, 720}, Shape{1920, 1080}, Shape{1280, 800},
                                           Shape{1280, 400}, Shape{1920, 480}, Shape{800, 480},
                                           Shape{1024, 600}, Shape{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace cruscotto
