// Full screen as an xinit kiosk has it: the real program on an X server of its own (Xvfb) with no
// window manager, at the sizes of a desktop monitor, a 7-inch car screen and a wide bar. The
// window must cover the screen from its corner, and what the screen shows must be the whole
// dashboard laid out for that size, read back from the X server as a person would see it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

#include "displays/digit_controller.hpp"
#include "engine/view/view.hpp"
#include "platform/files/file_resources.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/app/default_scene.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/x_screen.hpp"
#include "tests/support/xvfb_server.hpp"

// Last: Xlib's macros (None, Status, Bool, ...) would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace cruscotto {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

struct ScreenSize {
    int width, height;
};

// The program's top-level window, as X knows it.
struct Placed {
    Window window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};

std::optional<Placed> findWindow(Display* d, const char* title) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Placed> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name && std::string(name) == title) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a))
                found = Placed{children[i], a.x, a.y, a.width, a.height, a.map_state == IsViewable};
        }
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

float distance(const Image& img, int x, int y, Color c) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
    const float r = p[0] / 255.f - c.r, g = p[1] / 255.f - c.g, b = p[2] / 255.f - c.b;
    return std::sqrt(r * r + g * g + b * b);
}

// Lit or not for each segment of a digit, from the pixels at the segments' centres on a screen
// of the view's size.
std::string litPattern(const Image& img, const View& v, SceneObject& digit) {
    const auto& d = digit.component<DigitController>();
    std::string pattern;
    for (int i = 0; i < 7; ++i) {
        const Vec3 p = v.project(digit.child(i).worldPosition());
        const int x = int(std::lround(p.x)), y = int(std::lround(v.height() - p.y));
        pattern += distance(img, x, y, d.c_on) < distance(img, x, y, d.c_off) ? '1' : '0';
    }
    return pattern;
}

class BareXFullscreen : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(BareXFullscreen, TheWindowCoversTheScreenAndShowsTheWholeDashboard) {
    const auto [width, height] = GetParam();
    TempDir dir("cruscotto-bare-x");
    XvfbServer server(width, height);
    const std::string display = server.display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr) << display;

    const std::string nobody = "\"http://127.0.0.1:9\"\n";
    writeText(dir.file("config.toml"),
              "[window]\nfullscreen = true\n[paths]\ndata = \"data\"\n"
              "[location]\nsource = \"none\"\n[map]\nservice_url = " +
                  nobody + "[weather]\nip_echo_url = " + nobody + "geolocation_url = " + nobody +
                  "service_url = " + nobody + "icon_url = " + nobody);
    const std::string errors = dir.file("stderr");
    ChildProcess program(
        CRUSCOTTO_PROGRAM, {"--config", dir.file("config.toml"), "--assets", CRUSCOTTO_ASSETS_DIR},
        {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "HOME=" + dir.path,
         "XDG_DATA_HOME=" + dir.file("share"), "XDG_DATA_DIRS=" + dir.file("share"),
         "XDG_CONFIG_HOME=" + dir.file("config")},
        "", errors);
    ASSERT_TRUE(program.started());

    SpngDecoder decoder;
    FileResources resources(CRUSCOTTO_ASSETS_DIR, decoder);
    auto scene = loadDefaultScene(resources);
    const View view(Camera{}, width, height);
    SceneObject& pageDigit = scene->require("DIGIT_PAGE_NUM");

    // Until the window is up and the dashboard drawn in it: the page digit shows 8 at its place.
    std::optional<Placed> placed;
    Image shown;
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        ASSERT_EQ(program.wait(0), -1) << "the program ended: " << readText(errors);
        placed = findWindow(x, "Cruscotto");
        if (!placed || !placed->viewable) continue;
        shown = screenImage(x, width, height);
        if (litPattern(shown, view, pageDigit) == "1111111") break;
    }
    ASSERT_TRUE(placed && placed->viewable) << readText(errors);
    writePngFile(shown,
                 (std::filesystem::path(CRUSCOTTO_ASSETS_DIR).parent_path() /
                  ("bare-x-" + std::to_string(width) + "x" + std::to_string(height) + ".png"))
                     .string());
    EXPECT_EQ(placed->x, 0);
    EXPECT_EQ(placed->y, 0);
    EXPECT_EQ(placed->width, width);
    EXPECT_EQ(placed->height, height);
    EXPECT_EQ(litPattern(shown, view, pageDigit), "1111111") << "the page digit at its place";
    // The clock's outer digits, at the top left and towards the middle, each show a figure
    // where this screen's layout puts them.
    for (const char* name : {"HourTens", "SecondUnits"}) {
        const std::string lit = litPattern(shown, view, scene->require(name));
        EXPECT_GE(std::count(lit.begin(), lit.end(), '1'), 2) << name << " " << lit;
    }
    EXPECT_EQ(readText(errors).find("X Error"), std::string::npos) << readText(errors);
    XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BareXFullscreen,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{800, 480},
                                           ScreenSize{1280, 400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace cruscotto
