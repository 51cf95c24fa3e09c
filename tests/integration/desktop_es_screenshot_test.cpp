// The dashboard through OpenGL ES 3.0, the context a Raspberry Pi's V3D driver gives under KMS,
// is the dashboard through desktop OpenGL: a real window (SDL's offscreen driver, Mesa's
// software GL) drawn once with each, compared pixel by pixel within a small tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "displays/digit_controller.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/xdg/xdg_icon_decoder.hpp"
#include "tests/support/offscreen_video.hpp"
#include "tests/support/png_file.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

struct Drawn {
    Image image;
    bool es = false;
    std::string version, log;
};

class DesktopEsScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::keepOffscreenVideoLoaded(); }
    void TearDown() override { fs::remove_all(dir); }

    Drawn draw(WindowConfig::Gl gl) {
        Config c;
        c.paths.assets = CRUSCOTTO_ASSETS_DIR;
        c.paths.data = (dir / "data").string();
        c.window.gl = gl;
        for (std::string* url :
             {&c.app.weatherIpEchoUrl, &c.app.weatherGeolocationUrl, &c.app.weatherServiceUrl,
              &c.app.weatherIconUrl, &c.app.mapServiceUrl})
            *url = "http://127.0.0.1:9";
        c.app.location.source = LocationConfig::Source::none;
        std::ostringstream log;
        Drawn d;
        {
            DesktopRuntime runtime(c, DesktopOptions{}, log);
            for (int i = 0; i < 5; ++i) runtime.step(1.0 / 60);
            // The app icons both frames show are drawn off the frame: all of them in, with no
            // frame more (a hang guard of 20 s).
            auto* icons = dynamic_cast<XdgIconDecoder*>(runtime.engine().services().imagesIn);
            for (int i = 0; i < 2000 && icons && icons->drawing(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                icons->poll();
            }
            // The two draws are apart in time: the clocks show the same fixed time in both.
            Scene& scene = runtime.engine().scene();
            for (const char* name : {"Clock", "Date"})
                for (SceneObject* o : scene.require(name).children())
                    if (auto* digit = o->findComponent<DigitController>()) digit->setNumber(8);
            for (const char* hand : {"HourHand", "MinuteHand", "SecondHand"})
                scene.require(hand).setLocalEulerAngles({0, 250, 180});
            scene.require("DayOfWeek").setActive(false);
            d.image = runtime.screenshot();
            d.es = runtime.window().es();
            d.version = runtime.renderer().glVersion();
        }
        d.log = log.str();
        return d;
    }

    fs::path dir = fs::temp_directory_path() / ("cruscotto-es-" + std::to_string(::getpid()));
};

TEST_F(DesktopEsScreenshot, TheDashboardThroughEsIsTheDesktopFrame) {
    const Drawn desktop = draw(WindowConfig::Gl::desktop);
    const Drawn es = draw(WindowConfig::Gl::es);
    ASSERT_FALSE(desktop.es) << desktop.version;
    ASSERT_TRUE(es.es) << es.version;
    EXPECT_NE(es.version.find("OpenGL ES 3"), std::string::npos) << es.version;
    EXPECT_EQ(es.log.find("shader"), std::string::npos) << es.log;
    testing::writePngFile(
        es.image, (fs::path(CRUSCOTTO_ASSETS_DIR).parent_path() / "dashboard-es.png").string());
    ASSERT_EQ(es.image.width, desktop.image.width);
    ASSERT_EQ(es.image.height, desktop.image.height);

    // Per pixel, the largest difference of a channel. The driver may round its ES path its own
    // way; a shader that computes or samples at less than full precision (mediump, lowp
    // samplers, which a GPU's ES driver takes at their word) shows all over the frame.
    long off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < es.image.rgba.size(); i += 4) {
        int d = 0;
        for (std::size_t k = 0; k < 3; ++k)
            d = std::max(d, std::abs(int(es.image.rgba[i + k]) - int(desktop.image.rgba[i + k])));
        off += d > 0;
        worst = std::max(worst, d);
    }
    const long pixels = long(es.image.rgba.size() / 4);
    EXPECT_LE(worst, 2) << off << " of " << pixels << " pixels differ";
    EXPECT_LT(off, pixels / 1000) << "the largest difference: " << worst;
}

}  // namespace
}  // namespace cruscotto
