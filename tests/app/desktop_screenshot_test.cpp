// The default dashboard drawn for real (SDL's offscreen driver, Mesa's software GL) and looked
// at the way a person would: is it all there, can the texts and digits be read, does a tap on
// the forward button turn the carousel. Not a pixel-exact comparison.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "core/camera_animator.hpp"
#include "displays/digit_controller.hpp"
#include "engine/view/picking.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "tests/support/png_file.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    float r, g, b;
};

class DesktopScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Keep SDL's video and the GL driver loaded to the end of the process: unloaded between
        // tests, the driver's caches would be reported as leaks with no name to suppress them by.
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
    }

    void SetUp() override {
        dir = fs::temp_directory_path() / ("cruscotto-screenshot-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A real config file; every service on this machine, on a port where nobody listens.
        std::ofstream(dir / "config.toml") << R"(
[window]
width = 1280
height = 720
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
    void TearDown() override {
        runtime.reset();
        fs::remove_all(dir);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime->step(1.0 / 60);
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
    void click(float px, float py) {
        // Window coordinates: origin top left (the window is not scaled here).
        int h = runtime->window().height();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = int(px);
        e.button.y = int(h - py);
        SDL_PushEvent(&e);
        frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        frames(1);
    }

    fs::path dir;
    std::unique_ptr<std::ostringstream> log;
    std::unique_ptr<DesktopRuntime> runtime;
};

TEST_F(DesktopScreenshotTest, TheDashboardFillsTheFrame) {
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
