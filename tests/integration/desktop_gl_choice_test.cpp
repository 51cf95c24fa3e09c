// The OpenGL the window program asks for (window.gl), as a user's machine answers: the real
// program (SDL's offscreen driver, Mesa's software GL), once as it is, once with its desktop
// OpenGL held to 3.1, as a Raspberry Pi's V3D driver gives it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/support/child_process.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

struct GlCase {
    const char* name;
    const char* gl;
    bool desktopOnly31;  // the driver's desktop OpenGL stops at 3.1
    const char* shown;   // what the program names in its log, or its refusal
    bool refused;
};

class DesktopGlChoice : public ::testing::TestWithParam<GlCase> {};

TEST_P(DesktopGlChoice, TakesTheContextAskedForOrSaysWhyNot) {
    const GlCase& c = GetParam();
    TempDir dir;
    writeText(dir.file("config.toml"), std::string("[window]\ngl = \"") + c.gl +
                                           "\"\n[paths]\ndata = \"" + dir.file("data") +
                                           "\"\n[location]\nsource = \"none\"\n"
                                           "[map]\nservice_url = \"http://127.0.0.1:9/wms\"\n"
                                           "[weather]\nip_echo_url = \"http://127.0.0.1:9\"\n"
                                           "geolocation_url = \"http://127.0.0.1:9\"\n"
                                           "service_url = \"http://127.0.0.1:9\"\n"
                                           "icon_url = \"http://127.0.0.1:9\"\n");
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "HOME=" + dir.path, "XDG_DATA_DIRS=" + dir.file("none"),
                                    "ASAN_OPTIONS=detect_leaks=0"};
    if (c.desktopOnly31) env.push_back("MESA_GL_VERSION_OVERRIDE=3.1");
    const std::string err = dir.file("err.txt");
    ChildProcess program(
        CRUSCOTTO_PROGRAM,
        {"--verbose", "--config", dir.file("config.toml"), "--assets", CRUSCOTTO_ASSETS_DIR}, env,
        "", err);
    ASSERT_TRUE(program.started());
    // The line that names the context comes once the window is up, or the refusal at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string log;
    while (std::chrono::steady_clock::now() < until) {
        log = readText(err);
        if (log.find("cruscotto: ") != std::string::npos || program.wait(0) != -1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(log.find(c.shown), std::string::npos) << log;
    if (c.refused) {
        EXPECT_EQ(program.wait(30), 2) << log;
    } else {
        ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
        EXPECT_EQ(program.wait(30), 0) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DesktopGlChoice,
    ::testing::Values(GlCase{"AutoOnDesktop", "auto", false, "(Core Profile)", false},
                      GlCase{"AutoOnGl31", "auto", true, "cruscotto: OpenGL ES 3", false},
                      GlCase{"EsAskedFor", "es", false, "cruscotto: OpenGL ES 3", false},
                      GlCase{"DesktopOnGl31", "desktop", true,
                             "cruscotto: OpenGL 3.3 context: ", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
