#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace cruscotto {

namespace {

// Whether a window manager runs for the window's X screen: one that owns the screen's WM_Sn
// selection (ICCCM) or has set the root window's _NET_SUPPORTING_WM_CHECK (EWMH). Off X there
// is always something that places windows.
bool windowManaged(SDL_Window* w) {
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return true;
    const int screen = XScreenNumberOfScreen(attributes.screen);
    const std::string selection = "WM_S" + std::to_string(screen);
    if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None)
        return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool set =
        XGetWindowProperty(display, RootWindow(display, screen), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data) XFree(data);
    return set;
#else
    (void)w;
    return true;
#endif
}

// Full screen where no window manager answers the request for it (an xinit kiosk): the window
// itself covers its display, borderless at the display's corner, as a window manager would put
// it.
void coverDisplay(SDL_Window* w) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &bounds) != 0) return;
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, bounds.x, bounds.y);
    SDL_SetWindowSize(w, bounds.w, bounds.h);
}

// The window and its context, or none with the reason in error. The kind of context is asked
// for before the window is made: EGL picks the window's surface for it.
bool openWith(const WindowOptions& options, bool es, SDL_Window*& window, SDL_GLContext& context,
              std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
    if (!window) {
        error = std::string("SDL window: ") + SDL_GetError();
        return false;
    }
    // Before the GL context, whose buffers take the window's size when it is made.
    if (options.fullscreen && !windowManaged(window)) coverDisplay(window);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3") + " context: " + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* w = nullptr;
    SDL_GLContext ctx = nullptr;
    bool es = options.gl == GlApi::es;
    bool made = openWith(options, es, w, ctx, error);
    // A driver without desktop OpenGL 3.3 (a Raspberry Pi's V3D gives 3.1) gives ES 3.0.
    if (!made && options.gl == GlApi::automatic) {
        std::string desktop = error;
        es = true;
        made = openWith(options, es, w, ctx, error);
        if (!made) error = desktop + "; " + error;
    }
    if (!made) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    SDL_GL_SetSwapInterval(1);
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    window->window_ = w;
    window->glContext_ = ctx;
    window->es_ = es;
    window->mirrored_ = options.mirrored;
    window->context_ = std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    window->pointer_ = {float(window->width()) / 2, float(window->height()) / 2};
    return window;
}

// Takes down in reverse order of open: the context, its window, then the subsystems.
SdlWindow::~SdlWindow() {
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::width() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::height() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// Window units can differ from pixels on a high-density display. For a window of 800x480 drawn at
// 1600x960, a click at (100, 80) becomes x = 200, y = 960 - 160 = 800.
void SdlWindow::toPixels(float windowX, float windowY, float& x, float& y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = ww > 0 ? float(width()) / float(ww) : 1,
          sy = wh > 0 ? float(height()) / float(wh) : 1;
    x = windowX * sx;
    y = float(height()) - windowY * sy;
}

bool SdlWindow::pumpEvents(const PointerEvents& p) {
    bool running = true;
    SDL_Event e;
    auto send = [&](const std::function<void(float, float)>& f, float x, float y) {
        if (mirrored_) x = float(width()) - x;
        pointer_ = {x, y};
        if (f) f(x, y);
    };
    while (SDL_PollEvent(&e)) {
        float x = 0, y = 0;
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            // What the window showed may be gone: drawn again even when nothing changed.
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw_ = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) running = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                toPixels(float(e.button.x), float(e.button.y), x, y);
                mouseDown_ = true;
                send(p.down, x, y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown_)
                    break;
                toPixels(float(e.button.x), float(e.button.y), x, y);
                mouseDown_ = false;
                send(p.up, x, y);
                break;
            // As on a touch screen, the pointer is where the last press was and follows only a
            // drag: a mouse passing over the dashboard is not a touch.
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                toPixels(float(e.motion.x), float(e.motion.y), x, y);
                send(p.move, x, y);
                break;
            // Fingers come in window-relative 0..1; only the first finger down is the pointer.
            case SDL_FINGERDOWN:
                if (fingerId_ != -1) break;
                fingerId_ = long(e.tfinger.fingerId);
                x = e.tfinger.x * float(width());
                y = (1 - e.tfinger.y) * float(height());
                send(p.down, x, y);
                break;
            case SDL_FINGERMOTION:
                if (long(e.tfinger.fingerId) != fingerId_) break;
                send(p.move, e.tfinger.x * float(width()), (1 - e.tfinger.y) * float(height()));
                break;
            case SDL_FINGERUP:
                if (long(e.tfinger.fingerId) != fingerId_) break;
                fingerId_ = -1;
                send(p.up, e.tfinger.x * float(width()), (1 - e.tfinger.y) * float(height()));
                break;
            default:
                break;
        }
    }
    return running;
}

// Reading clears the flag, so several window events between two calls ask for one redraw.
bool SdlWindow::takeRedrawRequest() {
    bool r = redraw_;
    redraw_ = false;
    return r;
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

// 0 stands for unknown, which FramePacer takes as 60 Hz.
int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void SdlWindow::keepScreenOn() { SDL_DisableScreenSaver(); }

}  // namespace cruscotto
