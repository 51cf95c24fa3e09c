// The window draws a frame only when something seen changed: a small scene in a real window (SDL's
// offscreen driver, Mesa's software GL), stepped by hand, each kind of change made once.
#include "app/desktop_runtime.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/config.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "tests/support/offscreen_video.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// Every part the renderer draws, and nothing that moves by itself.
const char* sceneText = R"({
  "ambient": [1, 1, 1, 1],
  "objects": [
    {"name": "Box", "position": [0, 0, 0], "pressable": true,
     "mesh": {"primitive": "box", "size": [2, 0.2, 2]}, "material": {"color": [0.5, 0.5, 0.5, 1]}},
    {"name": "Hidden", "active": false, "mesh": {"primitive": "box", "size": [1, 1, 1]},
     "material": {"color": [1, 0, 0, 1]}},
    {"name": "Title", "position": [0, 0.2, -3], "text": {"text": "idle", "size": 0.4}},
    {"name": "Note", "label": {"text": "note", "x": 600, "y": 40, "size": 20}},
    {"name": "Knob", "button": {"caption": "Knob", "x": 20, "y": 20, "width": 96, "height": 76}}
  ]
})";

// Each test gets its own window on the scene above, and SetUp has already drawn the first frame by
// the time a test body runs. What a test then sees from step() comes from its own changes alone.
class DesktopRuntimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::keepOffscreenVideoLoaded(); }

    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's files. Tests
        // within one process share the name, so whatever an earlier run left is removed first.
        dir = fs::temp_directory_path() / ("cruscotto-runtime-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the scene is complete
        // on disk before the runtime loads it.
        std::ofstream(dir / "scene.json") << sceneText;
        Config c;
        c.paths.assets = CRUSCOTTO_ASSETS_DIR;
        c.paths.data = (dir / "data").string();
        c.window.width = 640;
        c.window.height = 360;
        c.app.location.source = LocationConfig::Source::none;
        runtime =
            std::make_unique<DesktopRuntime>(c, DesktopOptions{(dir / "scene.json").string()}, log);
        // The first frame has everything to draw. It is taken here and its result dropped, or the
        // first EXPECT_FALSE(step()) of each test would fail.
        step();
    }
    void TearDown() override {
        // The runtime goes before the directory that holds its data path and scene.
        runtime.reset();
        fs::remove_all(dir);
    }

    bool step() {
        runtime->step(1.0 / 60);
        return runtime->lastStep().drawn;
    }
    SceneObject& object(const char* name) { return runtime->engine().scene().require(name); }
    // A press or release at the centre of the button "Knob" (window rows top down).
    void mouseOnKnob(Uint32 type) {
        // The same four numbers as the Knob entry in sceneText; change them together. The
        // rectangle counts rows from the bottom and SDL from the top, hence the subtraction: a
        // centre 58 pixels up in a window 360 high is row 302.
        const ScreenRect r = runtime->view().placeControl(20, 20, 96, 76);
        const int x = int(r.x + r.width / 2),
                  y = runtime->view().height() - int(r.y + r.height / 2);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        // SDL copies the event into its queue, so the local may go. The press takes effect in the
        // next step().
        SDL_PushEvent(&e);
    }

    fs::path dir;
    std::ostringstream log;
    std::unique_ptr<DesktopRuntime> runtime;
};

TEST_F(DesktopRuntimeTest, AFrameWithNothingChangedIsNotDrawn) {
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(step()) << i;
    // Setting what already is, as a settled easing or a clock writing the same text does.
    object("Box").setLocalPosition(object("Box").localPosition());
    object("Box").setLocalEulerAngles(object("Box").localEulerAngles());
    // The grey that sceneText gives the box, as white below is its ambient light; other values
    // would be real changes.
    object("Box").requireRenderer().material.color = Color{0.5f, 0.5f, 0.5f, 1};
    object("Title").requireTextMesh().text = std::string("idle");
    object("Hidden").setActive(false);
    runtime->engine().scene().ambientLight = colors::white;
    // A change on an object that is not shown is not seen either.
    object("Hidden").setLocalPosition({1, 2, 3});
    // One step answers for all the assignments above, so a failure here does not tell which of
    // them caused the drawing.
    EXPECT_FALSE(step());
}

// The changes add up in one scene and their order matters: new pixels need the texture already on
// the box, deactivation needs the activation before it, and the highlight can only go after the
// press.
TEST_F(DesktopRuntimeTest, EveryChangeThatIsSeenIsDrawnOnce) {
    auto texture = std::make_shared<Texture>("red", Image{1, 1, {255, 0, 0, 255}});
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"position",
         [&] {
             object("Box").setLocalPosition({0.5f, 0, 0});
         }},
        {"rotation",
         [&] {
             object("Box").setLocalEulerAngles({0, 30, 0});
         }},
        {"scale",
         [&] {
             object("Box").setLocalScale({1, 2, 1});
         }},
        {"colour",
         [&] {
             object("Box").requireRenderer().material.color = Color{1, 0, 0, 1};
         }},
        {"texture", [&] { object("Box").requireRenderer().setTexture("_MainTex", texture); }},
        {"pixels",
         [&] {
             // The box keeps the same Texture object and only its contents differ, so comparing
             // pointers would miss this change.
             texture->replace(Image{1, 1, {0, 255, 0, 255}});
         }},
        {"text", [&] { object("Title").requireTextMesh().text = std::string("busy"); }},
        {"text colour",
         [&] {
             object("Title").requireTextMesh().style.color = Color{1, 1, 0, 1};
         }},
        {"label", [&] { object("Note").requireLabel().text = std::string("other"); }},
        {"caption", [&] { object("Knob").button()->caption = std::string("Turn"); }},
        {"activation", [&] { object("Hidden").setActive(true); }},
        {"deactivation", [&] { object("Hidden").setActive(false); }},
        {"ambient light", [&] { runtime->engine().scene().ambientLight = colors::black; }},
        {"press highlight", [&] { mouseOnKnob(SDL_MOUSEBUTTONDOWN); }},
        {"highlight gone", [&] { mouseOnKnob(SDL_MOUSEBUTTONUP); }},
        {"window size", [&] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 450); }},
    };
    // A still frame first, so that the drawing after the first change can only be due to that
    // change.
    EXPECT_FALSE(step());
    for (const auto& c : changes) {
        c.change();
        EXPECT_TRUE(step()) << c.what;
        // The second step shows that the change was used up by one frame, even while the button is
        // still held down, and leaves a still picture for the next entry.
        EXPECT_FALSE(step()) << c.what << ", a frame later";
    }
}

TEST_F(DesktopRuntimeTest, ATextureDrawnAfterAStillFrameShowsItsNewPixels) {
    // The frame on screen is the one drawn last: a screenshot reads what the scene holds now.
    EXPECT_FALSE(step());
    Image before = runtime->screenshot();
    object("Box").requireRenderer().material.color = Color{1, 0, 0, 1};
    // No step() lies between the two screenshots, so the new colour can only show if the
    // screenshot draws the scene itself.
    Image after = runtime->screenshot();
    EXPECT_NE(before.rgba, after.rgba);
    // Taking the screenshot does not use up the change: the window still owes a frame with the new
    // colour.
    EXPECT_TRUE(step());
}

}  // namespace
}  // namespace cruscotto
