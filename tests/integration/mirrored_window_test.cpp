// The mirrored picture for a reflector on the windscreen, in a real window on an X server of the
// test's own (Xvfb, no window manager) with Mesa's software GL: what X shows, frames shown in
// part included, is the unmirrored frame flipped left to right, and a tap where a control is
// drawn reaches that control.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "core/button_events.hpp"
#include "core/camera_animator.hpp"
#include "displays/digit_controller.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "tests/support/offscreen_video.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/x_screen.hpp"
#include "tests/support/xvfb_server.hpp"

// Last: Xlib's macros (None, Status, Bool, ...) would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace cruscotto {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int width = 800, height = 480;

class MirroredWindow : public ::testing::Test {
protected:
    // One X server for the process: SDL's video stays connected to it to the end.
    static void SetUpTestSuite() {
        server = new testing::XvfbServer(width, height);
        if (server->display().empty()) return;
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        testing::keepOffscreenVideoLoaded();
    }

    void SetUp() override {
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        x = XOpenDisplay(server->display().c_str());
        ASSERT_NE(x, nullptr);
        // None of the machine's applications: the same picture on every machine.
        setenv("XDG_DATA_HOME", dir.file("share").c_str(), 1);
        setenv("XDG_DATA_DIRS", dir.file("share").c_str(), 1);
        start(false);
    }
    void start(bool hud) {
        runtime.reset();
        Config c;
        c.app.look.hud = hud;
        c.paths.assets = CRUSCOTTO_ASSETS_DIR;
        c.paths.data = dir.file("data");
        c.paths.cache = dir.file("cache");
        c.window.width = width;
        c.window.height = height;
        // Without a window manager a full-screen window stands at the screen's corner.
        c.window.fullscreen = true;
        c.app.display.mirror = DisplayConfig::Mirror::horizontal;
        c.app.display.backlight = "none";
        c.app.display.lightSensor = "none";
        for (std::string* url :
             {&c.app.weatherIpEchoUrl, &c.app.weatherGeolocationUrl, &c.app.weatherServiceUrl,
              &c.app.weatherIconUrl, &c.app.mapServiceUrl})
            *url = "http://127.0.0.1:9";
        c.app.location.source = LocationConfig::Source::none;
        runtime = std::make_unique<DesktopRuntime>(c, DesktopOptions{}, log);
        frames(5);
    }
    void TearDown() override {
        runtime.reset();
        if (x) XCloseDisplay(x);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime->step(1.0 / 60);
    }
    SceneObject& object(const char* name) { return runtime->engine().scene().require(name); }

    // A press and its release at a pixel of the screen (rows top down), through the X server as
    // a touch screen's driver gives them.
    void tap(int px, int py) {
        XTestFakeMotionEvent(x, -1, px, py, 0);
        XTestFakeButtonEvent(x, 1, True, 0);
        XSync(x, False);
        framesFor(0.2);
        XTestFakeButtonEvent(x, 1, False, 0);
        XSync(x, False);
        framesFor(0.2);
    }
    // Frames for a while of wall time, so the X server's events reach the window.
    void framesFor(double seconds) {
        for (auto until = Clock::now() + std::chrono::duration<double>(seconds);
             Clock::now() < until;) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static inline testing::XvfbServer* server = nullptr;
    testing::TempDir dir{"cruscotto-mirror"};
    Display* x = nullptr;
    std::ostringstream log;
    std::unique_ptr<DesktopRuntime> runtime;
};

// Pixels of a (rows top down) against b's flipped left to right: how many differ by more than a
// rasteriser's rounding at an edge.
long differing(const Image& a, const Image& b, int tolerance) {
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int px = 0; px < a.width; ++px) {
            const std::uint8_t* p = &a.rgba[(std::size_t(y) * a.width + px) * 4];
            const std::uint8_t* q = &b.rgba[(std::size_t(y) * b.width + (b.width - 1 - px)) * 4];
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(p[k]) - int(q[k])) > tolerance) {
                    ++n;
                    break;
                }
        }
    return n;
}

Image flipped(const Image& img) {
    Image f = img;
    for (int y = 0; y < img.height; ++y)
        for (int px = 0; px < img.width; ++px)
            std::memcpy(&f.rgba[(std::size_t(y) * img.width + px) * 4],
                        &img.rgba[(std::size_t(y) * img.width + (img.width - 1 - px)) * 4], 4);
    return f;
}

TEST_F(MirroredWindow, WhatTheScreenShowsIsTheFrameFlippedAlsoWhenShownInPart) {
    GlRenderer& renderer = runtime->renderer();
    const std::int64_t screen = std::int64_t(width) * height;
    // Changes on one side at a time: each frame is drawn and shown only where it changed, which
    // in the window is the other side.
    int inPart = 0;
    for (float angle : {100.f, 150.f, 200.f}) {
        object("TACHIMETRO_LANCETTA").setLocalEulerAngles({0, angle, 0});
        object("GPSIndicator").requireRenderer().material.color = Color{angle / 200, 0.8f, 0.2f, 1};
        frames(1);
        if (renderer.stats().drawnPixels > 0 && renderer.stats().drawnPixels < screen / 2) ++inPart;
    }
    EXPECT_EQ(inPart, 3) << "the frames were drawn whole, which proves nothing of the damage";
    const Image reference = [&] {
        renderer.mirror = false;
        Image unmirrored = runtime->screenshot();
        renderer.mirror = true;
        return unmirrored;
    }();
    // What X shows, once the window's last copy has reached it.
    Image shown;
    long off = -1;
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        XSync(x, False);
        shown = testing::screenImage(x, width, height);
        ASSERT_EQ(shown.width, width);
        off = differing(shown, reference, 24);
        if (off < screen / 1000) break;
    }
    testing::writePngFile(
        shown,
        (std::filesystem::path(CRUSCOTTO_ASSETS_DIR).parent_path() / "mirrored.png").string());
    EXPECT_LT(off, screen / 1000) << "pixels unlike the frame flipped";
    // The dashboard is not symmetric: unflipped, the two pictures are far apart.
    EXPECT_GT(differing(shown, flipped(reference), 24), screen / 20);
}

TEST_F(MirroredWindow, ATapWhereAControlIsDrawnReachesIt) {
    const View view = runtime->view();
    CameraAnimator& carousel = object("AppGear").component<CameraAnimator>();
    const float angle = carousel.nextAngle;
    // The forward arrow, drawn left of the page digit in the mirrored picture, where the
    // unmirrored one has the rewind arrow.
    const Vec3 forward = view.project(object("ForwardButton").worldPosition());
    ASSERT_GT(forward.x, width / 2.f);
    tap(int(width - forward.x), int(height - forward.y));
    EXPECT_EQ(carousel.nextAngle, std::fmod(angle + 315, 360.f)) << "one page forward";

    // The night-mode button, an interface control, drawn at the lower right.
    const SceneObject& night = object("ButtonNightMode");
    const InterfaceButton& b = *night.button();
    const ScreenRect r = view.placeControl(b.x, b.y, b.width, b.height);
    ButtonEvents& events = object("ButtonEventHost").component<ButtonEvents>();
    ASSERT_FALSE(events.nightMode);
    tap(int(width - (r.x + r.width / 2)), int(height - (r.y + r.height / 2)));
    EXPECT_TRUE(events.nightMode);
    EXPECT_EQ(runtime->engine().scene().ambientLight, colors::white);
}

// The HUD look as the glass would show it: black almost everywhere, the instruments bright in
// their mirrored places.
TEST_F(MirroredWindow, TheHudLookLeavesTheGlassBlackButTheInstruments) {
    start(true);
    frames(30);
    Image shown;
    SceneObject& page = object("DIGIT_PAGE_NUM");
    const Color lit = page.component<DigitController>().c_on;
    const View view = runtime->view();
    auto litAt = [&](const Image& img, const SceneObject& segment) {
        const Vec3 p = view.project(segment.worldPosition());
        const int px = int(width - p.x), py = int(height - p.y);
        const std::uint8_t* q = &img.rgba[(std::size_t(py) * width + px) * 4];
        // The digits' colour, a little tinted by the ambient light as unlit marks are.
        return q[2] > 160 && std::abs(q[1] / float(q[2]) - lit.g / lit.b) < 0.15f &&
               std::abs(q[0] / float(q[2]) - lit.r / lit.b) < 0.15f;
    };
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        XSync(x, False);
        shown = testing::screenImage(x, width, height);
        if (litAt(shown, page.child(DigitController::middle))) break;
    }
    testing::writePngFile(
        shown, (std::filesystem::path(CRUSCOTTO_ASSETS_DIR).parent_path() / "hud.png").string());
    for (int s = 0; s < 7; ++s) EXPECT_TRUE(litAt(shown, page.child(s))) << "segment " << s;
    long black = 0;
    for (std::size_t i = 0; i < shown.rgba.size(); i += 4)
        if (std::max({shown.rgba[i], shown.rgba[i + 1], shown.rgba[i + 2]}) < 8) ++black;
    EXPECT_GT(black, long(width) * height * 6 / 10) << "a veil over the road";
}

}  // namespace
}  // namespace cruscotto
