// A frame drawn again only where it changed is, pixel for pixel, the frame drawn whole: the
// default dashboard in a real window (SDL's offscreen driver, Mesa's software GL), each change
// drawn over what a back buffer of a given age holds (framebuffers taken in turn, as a driver's
// swap chain would), then compared with the same state drawn whole by a second renderer; with
// desktop OpenGL and with OpenGL ES 3.0.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "tests/support/offscreen_video.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// A colour and depth target of the window's size.
struct Target {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    Target(int width, int height) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

class DesktopPartialRedrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::keepOffscreenVideoLoaded(); }
    virtual WindowConfig::Gl gl() const { return WindowConfig::Gl::automatic; }

    void SetUp() override {
        dir = fs::temp_directory_path() / ("cruscotto-partial-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        Config c;
        c.paths.assets = CRUSCOTTO_ASSETS_DIR;
        c.paths.data = (dir / "data").string();
        c.window.width = 640;
        c.window.height = 360;
        c.window.gl = gl();
        for (std::string* url :
             {&c.app.weatherIpEchoUrl, &c.app.weatherGeolocationUrl, &c.app.weatherServiceUrl,
              &c.app.weatherIconUrl, &c.app.mapServiceUrl})
            *url = "http://127.0.0.1:9";
        c.app.location.source = LocationConfig::Source::none;
        runtime = std::make_unique<DesktopRuntime>(c, DesktopOptions{}, log);
        for (int i = 0; i < 3; ++i) runtime->step(1.0 / 60);
        reference = std::make_unique<GlRenderer>(meshes, FontFiles{}, nullptr);
    }
    void TearDown() override {
        reference.reset();
        runtime.reset();
        fs::remove_all(dir);
    }

    SceneObject& object(const char* name) { return runtime->engine().scene().require(name); }

    fs::path dir;
    std::ostringstream log;
    std::unique_ptr<DesktopRuntime> runtime;
    MeshLibrary meshes;
    std::unique_ptr<GlRenderer> reference;
};

struct Redraw {
    int age;
    WindowConfig::Gl gl;
};

class DesktopPartialRedraw : public DesktopPartialRedrawTest,
                             public ::testing::WithParamInterface<Redraw> {
protected:
    WindowConfig::Gl gl() const override { return GetParam().gl; }
};

TEST_P(DesktopPartialRedraw, AFrameDrawnWhereItChangedIsTheWholeFrame) {
    const int age = GetParam().age;
    ASSERT_EQ(runtime->window().es(), GetParam().gl == WindowConfig::Gl::es);
    const View view = runtime->view();
    GlRenderer& renderer = runtime->renderer();
    std::vector<std::unique_ptr<Target>> buffers;
    for (int i = 0; i < age; ++i)
        buffers.push_back(std::make_unique<Target>(view.width(), view.height()));
    Target whole(view.width(), view.height());
    Scene& scene = runtime->engine().scene();
    const SceneObject* pressedButton = nullptr;

    auto texture = std::make_shared<Texture>("tile", Image{1, 1, {200, 40, 40, 255}});
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the spinners turn a frame", [&] { runtime->engine().frame(1.0 / 60); }},
        {"the needle swings",
         [&] {
             object("TACHIMETRO_LANCETTA").setLocalEulerAngles({0, 40, 0});
         }},
        {"a segment lights",
         [&] {
             object("DIGIT_PAGE_NUM").child(3).requireRenderer().material.color = colors::black;
         }},
        // Over the top band, a big opaque box: what lies under it there is left out.
        {"a clock segment lights over the band",
         [&] { object("SecondUnits").child(2).requireRenderer().material.color = colors::black; }},
        {"a text changes",
         [&] { object("SPEED").requireTextMesh().text = std::string("088 Km/h"); }},
        {"a text in the interface changes",
         [&] { object("LightControl").requireLabel().text = std::string("Night light"); }},
        {"a texture's pixels arrive",
         [&] { object("MapArea").requireRenderer().setTexture("_MainTex", texture); }},
        {"and change",
         [&] {
             texture->replace(Image{1, 1, {40, 200, 40, 255}});
         }},
        {"a button is pressed", [&] { pressedButton = &object("ButtonSkin"); }},
        {"and let go", [&] { pressedButton = nullptr; }},
        {"a button's caption changes",
         [&] { object("ButtonNightMode").button()->caption = std::string("Day"); }},
        {"and its size", [&] { object("ButtonNightMode").button()->captionSize = 26.f; }},
        {"an object goes", [&] { object("ForwardButton").setActive(false); }},
        {"and comes back", [&] { object("ForwardButton").setActive(true); }},
        {"an object leaves the view",
         [&] {
             object("WidgetButton").setLocalPosition({40, 0, 3.45f});
         }},
        {"the selector slides in over the carousel",
         [&] {
             object("AppPlaneGui").setLocalPosition({-0.2f, 0.23f, 0.66f});
         }},
        {"the carousel turns part way",
         [&] {
             object("AppGear").setLocalEulerAngles({20, 0, 0});
         }},
        {"two far corners change",
         [&] {
             object("GEAR_CONTROLLER").setLocalEulerAngles({0, 77, 0});
             object("SpeedNeedleHub").requireRenderer().material.color = Color{1, 1, 0, 1};
         }},
    };

    // The buffers start out whole; then frame k goes to buffer k % age, which holds frame k - age.
    int frame = 0, partial = 0;
    long trianglesLeftOut = 0;
    auto drawFrame = [&](const char* what) {
        glBindFramebuffer(GL_FRAMEBUFFER, buffers[std::size_t(frame % age)]->framebuffer);
        renderer.draw(scene, view, nullptr, pressedButton, frame < age ? 0 : age);
        ASSERT_FALSE(renderer.damage().empty()) << what;
        const Image drawn = renderer.readPixels(view.width(), view.height());
        if (frame >= age &&
            renderer.stats().drawnPixels < std::int64_t(view.width()) * view.height())
            ++partial;
        trianglesLeftOut += renderer.stats().trianglesLeftOut;
        glBindFramebuffer(GL_FRAMEBUFFER, whole.framebuffer);
        reference->draw(scene, view, nullptr, pressedButton, 0);
        const Image expected = reference->readPixels(view.width(), view.height());
        EXPECT_TRUE(drawn.rgba == expected.rgba) << what << ", buffer age " << age;
        ++frame;
    };
    renderer.damageAll();
    drawFrame("the first frame");
    for (int i = 1; i < age; ++i) {
        runtime->engine().frame(1.0 / 60);
        drawFrame("a frame of start-up");
    }
    for (const auto& c : changes) {
        c.change();
        drawFrame(c.what);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Most of the changes were drawn in part, or this would prove little.
    EXPECT_GE(partial, 10);
    // And some meshes crossing a rectangle's edge sent only the runs of triangles reaching in.
    EXPECT_GT(trianglesLeftOut, 0);
}

// A glyph the font's atlas did not hold is uploaded with the atlas again; that changes how the
// texts drawn from it look and nothing else, so the frame is drawn again where the texts are.
TEST_F(DesktopPartialRedrawTest, ANewGlyphRedrawsTheTextsNotTheScreen) {
    const View view = runtime->view();
    GlRenderer& renderer = runtime->renderer();
    Scene& scene = runtime->engine().scene();
    Target buffer(view.width(), view.height()), whole(view.width(), view.height());
    // Both renderers see the same texts in the same order, so their atlases hold the same.
    auto drawBoth = [&](int age) {
        glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
        renderer.draw(scene, view, nullptr, nullptr, age);
        glBindFramebuffer(GL_FRAMEBUFFER, whole.framebuffer);
        reference->draw(scene, view, nullptr, nullptr, 0);
    };
    renderer.damageAll();
    drawBoth(0);
    // No "8" is on the dashboard at start, in the segments face or any other.
    object("SPEED").requireTextMesh().text = std::string("088 Km/h");
    drawBoth(1);
    EXPECT_LT(renderer.stats().drawnPixels, std::int64_t(view.width()) * view.height() / 4);
    const Image expected = reference->readPixels(view.width(), view.height());
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
    const Image drawn = renderer.readPixels(view.width(), view.height());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(drawn.rgba == expected.rgba);
}

INSTANTIATE_TEST_SUITE_P(
    BufferAges, DesktopPartialRedraw,
    ::testing::Values(Redraw{1, WindowConfig::Gl::desktop}, Redraw{2, WindowConfig::Gl::desktop},
                      Redraw{3, WindowConfig::Gl::desktop}, Redraw{1, WindowConfig::Gl::es},
                      Redraw{2, WindowConfig::Gl::es}, Redraw{3, WindowConfig::Gl::es}),
    [](const ::testing::TestParamInfo<Redraw>& info) {
        return std::string(info.param.gl == WindowConfig::Gl::es ? "Es" : "Desktop") + "Age" +
               std::to_string(info.param.age);
    });

}  // namespace
}  // namespace cruscotto
