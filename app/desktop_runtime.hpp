#pragma once
// The desktop runtime: the dashboard in an SDL2 window drawn with OpenGL, mouse and touch
// picked against the scene, SDL2_mixer sound, libcurl HTTP, the location source from the
// config, the wall clock. app/ is where these backends are chosen; nothing else knows them.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/config.hpp"
#include "engine/engine.hpp"
#include "engine/view/view.hpp"

namespace cruscotto {

class GlRenderer;
class SdlWindow;
class PointerInput;

struct DesktopOptions {
    std::string scenePath;  // empty: ASSETS/scenes/dashboard.json
    // The log goes to the journal: each line carries its priority.
    bool journal = false;
};

// Something the user must fix before the dashboard can start (no window, a refused scene).
struct DesktopError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DesktopRuntime {
public:
    // Opens the window and loads the scene; throws DesktopError or SceneLoadError.
    DesktopRuntime(const Config& config, const DesktopOptions& options, std::ostream& log);
    ~DesktopRuntime();
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    // One frame of dt seconds: window events, the engine's frame, then drawing and the swap
    // when anything seen changed since the frame drawn last (engine/visible.hpp), the pressed
    // control's highlight or the window's size did, or the window asked to be drawn again. False
    // once the window was closed or Escape pressed.
    bool step(double dt);
    // Frames with the wall clock until asked to quit, paced at the display's refresh rate (60 Hz
    // when unknown) with a sleep whether or not the swap waits for the display; each frame's dt
    // is the time that really went. The exit status.
    int run();
    // Puts what was saved on the device, before the window and the rest go, so that nothing
    // of a slow teardown or a second signal can lose it. A failure is logged.
    void finishSaves();

    struct StepTimes {
        double events = 0, update = 0, draw = 0, swap = 0;  // seconds
        bool drawn = false;
    };
    const StepTimes& lastStep() const { return times_; }

    // The frame as it stands, drawn again and read back before any swap (rows top to bottom).
    Image screenshot();

    Engine& engine();
    Log& log();
    GlRenderer& renderer();
    SdlWindow& window();
    View view() const;
    Camera camera;

private:
    void present(bool whole, int width, int height);
    struct State;
    std::unique_ptr<State> state_;
    StepTimes times_;
};

// main()'s road when not headless: the exit status, messages on err.
int runDesktop(const Config& config, const DesktopOptions& options, std::ostream& err);

}  // namespace cruscotto
