#pragma once
// The SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all the driver
// gives, as on a Raspberry Pi's KMS/DRM, or when asked for), its screen size and pointer, and its
// events turned into pointer downs, moves and ups, and the display's refresh rate for pacing. Runs
// under X11, Wayland, KMS/DRM and SDL's offscreen driver; one window per process.
#include <functional>
#include <memory>
#include <string>

#include "platform/screen.hpp"

struct SDL_Window;

namespace cruscotto {

// Which OpenGL to ask for: desktop OpenGL 3.3 core, falling back to OpenGL ES 3.0 (automatic),
// or only one of the two.
enum class GlApi { automatic, desktop, es };

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "Cruscotto";
    GlApi gl = GlApi::automatic;
    // The picture is drawn mirrored left to right: a touch at pixel x lands on what is drawn there,
    // the unmirrored picture's width - x.
    bool mirrored = false;
};

// What the event pump hands on; pixels with the origin at the bottom left, of the unmirrored
// picture.
struct PointerEvents {
    std::function<void(float x, float y)> down, move, up;
};

class SdlWindow final : public Screen {
public:
    // None, with the reason in error, when SDL or the GL context does not start.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    PointerPosition pointer() override { return pointer_; }
    int width() override;
    int height() override;

    // Handles every waiting event; false once the window was closed or Escape pressed.
    bool pumpEvents(const PointerEvents& pointer);
    // Whether the window asked to be drawn again (shown, uncovered, resized) since the last call.
    bool takeRedrawRequest();
    void swap();
    // The display's refresh rate in Hz, 0 when SDL cannot tell.
    int refreshRate() const;
    void keepScreenOn();
    const std::string& contextDescription() const { return context_; }
    // Whether the context is OpenGL ES.
    bool es() const { return es_; }

private:
    SdlWindow() = default;
    void toPixels(float windowX, float windowY, float& x, float& y);

    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    PointerPosition pointer_;
    long fingerId_ = -1;
    bool mouseDown_ = false;
    bool redraw_ = true;
    bool es_ = false;
    bool mirrored_ = false;
    std::string context_;
};

}  // namespace cruscotto
