// Showing part of a frame under GLX, on an X server of the test's own with Mesa's software
// renderer: a part the window's buffers hold shows; one they do not (a frame laid out for
// another size than the window's, as full screen on X without a window manager gave) is an X
// error that must not end the process, and from then on whole frames are swapped.
#include "platform/gl/gl_surface.hpp"

#include <gtest/gtest.h>

#include "tests/support/xvfb_server.hpp"

// Last: Xlib's macros (None, Status, Bool, ...) would otherwise reach the headers above.
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace cruscotto {
namespace {

// A 320 x 200 window with a current GLX context, on its own display.
class GlxWindow {
public:
    explicit GlxWindow(const std::string& name) {
        display = XOpenDisplay(name.c_str());
        if (!display) return;
        int attributes[] = {
            GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, 0};
        visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (!visual) return;
        XSetWindowAttributes a{};
        a.colormap =
            XCreateColormap(display, DefaultRootWindow(display), visual->visual, AllocNone);
        window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 320, 200, 0,
                               visual->depth, InputOutput, visual->visual, CWColormap, &a);
        XMapWindow(display, window);
        XSync(display, False);
        context = glXCreateContext(display, visual, nullptr, True);
        current = context && glXMakeCurrent(display, window, context);
    }
    ~GlxWindow() {
        if (!display) return;
        glXMakeCurrent(display, 0, nullptr);
        if (context) glXDestroyContext(display, context);
        if (window) XDestroyWindow(display, window);
        if (visual) XFree(visual);
        // The connection stays to the end of the process: closing it unloads the GL driver,
        // whose caches would then be reported as leaks with no module to suppress them by.
    }

    Display* display = nullptr;
    XVisualInfo* visual = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
    bool current = false;
};

TEST(GlSurface, APartTheWindowCannotShowFallsBackToWholeFramesAndTheProcessGoesOn) {
    testing::XvfbServer server(640, 480);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    GlxWindow w(server.display());
    ASSERT_TRUE(w.current);
    GlSurface surface;
    ASSERT_TRUE(surface.presentsPart()) << surface.description();

    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Damage inside;
    inside.add({10, 10, 100, 80});
    EXPECT_TRUE(surface.presentPart(inside, 320, 200));
    EXPECT_TRUE(surface.presentsPart());

    // Rows past the window's 200: laid out for a taller screen than the window has.
    Damage outside;
    outside.add({0, 150, 320, 600});
    EXPECT_FALSE(surface.presentPart(outside, 320, 600));
    EXPECT_FALSE(surface.presentsPart()) << "whole frames from now on";
    EXPECT_FALSE(surface.presentPart(inside, 320, 200));
    // The connection is still good: a whole frame is swapped and X answers.
    glXSwapBuffers(w.display, w.window);
    surface.swapped();
    XWindowAttributes a;
    EXPECT_NE(XGetWindowAttributes(w.display, w.window, &a), 0);
    EXPECT_EQ(a.width, 320);
}

}  // namespace
}  // namespace cruscotto
