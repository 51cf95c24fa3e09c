// Parts of a frame shown through shared memory land in the window where GL drew them and nothing
// else does: an X server of the test's own (Xvfb), a real window and GL context (Mesa's software
// renderer), the window's pixels read back from the server.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gl/gl_surface.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/offscreen_video.hpp"

// Last: Xlib's macros (None, Bool, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

// Xvfb on the first display number from a place of this process's own that nobody holds.
struct OwnXServer {
    std::unique_ptr<ChildProcess> xvfb;
    std::string display;

    OwnXServer() {
        for (int n = 100 + ::getpid() % 400, tries = 0; tries < 30; ++n, ++tries) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            auto p = std::make_unique<ChildProcess>(
                "Xvfb", std::vector<std::string>{":" + std::to_string(n), "-screen", "0",
                                                 "640x360x24", "-nolisten", "tcp"});
            for (int i = 0; i < 200 && !fs::exists(socket) && p->wait(0.05) == -1; ++i) {
            }
            if (fs::exists(socket) && p->wait(0) == -1) {
                xvfb = std::move(p);
                display = ":" + std::to_string(n);
                return;
            }
        }
    }
};

// One for the process, to its end: SDL keeps its connection to it open as long.
const OwnXServer& xServer() {
    static OwnXServer server;
    return server;
}

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
[[maybe_unused]] void PrintTo(const Rgb& c, std::ostream* os) {
    *os << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

void fill(const PixelRect& r, Rgb c) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x0, r.y0, r.width(), r.height());
    glClearColor(float(c.r) / 255, float(c.g) / 255, float(c.b) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

class XShmPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::haveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
        const OwnXServer& server = xServer();
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // SDL's video and the GL driver stay loaded to the end of the process, as for the other
        // windowed tests: unloaded, their caches would be reported as leaks with no name.
        testing::keepOffscreenVideoLoaded();
        std::string error;
        WindowOptions w;
        w.width = width;
        w.height = height;
        window = SdlWindow::open(w, error);
        ASSERT_TRUE(window) << error;
        if (window->contextDescription() != "x11") GTEST_SKIP() << "SDL's video began elsewhere";
        surface = std::make_unique<GlSurface>();
        reader = XOpenDisplay(server.display.c_str());
        ASSERT_NE(reader, nullptr);
        drawable = glXGetCurrentDrawable();
    }
    void TearDown() override {
        if (reader) XCloseDisplay(reader);
        surface.reset();
        window.reset();
    }

    // The window's pixel at x, y in GL's pixels (origin bottom left), as the server has it.
    Rgb shown(int x, int y) {
        XImage* image = XGetImage(reader, drawable, x, height - 1 - y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
    }

    static constexpr int width = 640, height = 360;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlSurface> surface;
    Display* reader = nullptr;
    GLXDrawable drawable = 0;
};

TEST_F(XShmPresenterTest, PartsShownLandWhereTheyWereDrawnAndNothingElseDoes) {
    // Mesa's software renderer under X, as on the machines the dashboard's figures come from.
    ASSERT_NE(surface->description().find("shared memory"), std::string::npos)
        << surface->description();
    const Rgb blue{10, 20, 90}, red{250, 0, 0}, green{0, 240, 0}, white{255, 255, 255},
        yellow{250, 250, 0};
    fill({0, 0, width, height}, blue);
    window->swap();
    surface->swapped();

    // Corners of the window, and a strip in the middle whose upper half is another colour (what
    // is up in GL is up in the window); one more drawn but not shown.
    const struct {
        PixelRect place;
        Rgb low, high;
    } parts[] = {{{0, 0, 40, 30}, red, red},
                 {{600, 330, 640, 360}, green, green},
                 {{100, 150, 301, 171}, white, yellow}};
    Damage damage;
    for (const auto& p : parts) {
        const PixelRect& r = p.place;
        fill(r, p.low);
        fill({r.x0, (r.y0 + r.y1) / 2, r.x1, r.y1}, p.high);
        damage.add(r);
    }
    fill({400, 50, 450, 90}, yellow);
    surface->presentPart(damage, width, height);
    EXPECT_EQ(surface->backBufferAge(), 1);

    for (const auto& p : parts) {
        const PixelRect& r = p.place;
        EXPECT_EQ(shown(r.x0, r.y0), p.low) << r.x0 << "," << r.y0;
        EXPECT_EQ(shown(r.x1 - 1, r.y0), p.low) << r.x0 << "," << r.y0;
        EXPECT_EQ(shown(r.x0, r.y1 - 1), p.high) << r.x0 << "," << r.y0;
        EXPECT_EQ(shown(r.x1 - 1, r.y1 - 1), p.high) << r.x0 << "," << r.y0;
        // Just beside it, where it lies within the window: what the last whole frame showed.
        if (r.x1 < width) {
            EXPECT_EQ(shown(r.x1, r.y0), blue) << r.x0 << "," << r.y0;
        }
        if (r.y1 < height) {
            EXPECT_EQ(shown(r.x0, r.y1), blue) << r.x0 << "," << r.y0;
        }
        if (r.y0 > 0) {
            EXPECT_EQ(shown(r.x0, r.y0 - 1), blue) << r.x0 << "," << r.y0;
        }
    }
    EXPECT_EQ(shown(420, 70), blue) << "drawn but not shown";

    // A part larger than all of them together, and one off the window's edge.
    Damage larger;
    larger.add({0, 0, width, height / 2});
    larger.add({630, 350, 700, 400});
    fill({0, 0, width, height / 2}, green);
    fill({630, 350, width, height}, red);
    surface->presentPart(larger, width, height);
    EXPECT_EQ(shown(0, 0), green);
    EXPECT_EQ(shown(width - 1, height / 2 - 1), green);
    EXPECT_EQ(shown(420, 70), green);
    EXPECT_EQ(shown(width - 1, height - 1), red);
    EXPECT_EQ(shown(200, height / 2), blue);
}

}  // namespace
}  // namespace cruscotto
