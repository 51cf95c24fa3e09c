// The floor of the idle window: the rectangles the dashboard's idle frame shows anew (given as
// --rect X,Y,W,H, pixels from the bottom left), each a textured rectangle drawn with the mesh
// shader under its scissor and shown with one glXCopySubBufferMESA, 60 times a second; the
// first frame is drawn whole and swapped. Runs until it is closed or ended.
#include <epoxy/glx.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/floors/floor_gl.hpp"

int main(int argc, char** argv) {
    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> rects;
    for (int i = 1; i + 1 < argc; i += 2) {
        Rect r{};
        if (std::strcmp(argv[i], "--rect") != 0 ||
            std::sscanf(argv[i + 1], "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
            return 2;
        rects.push_back(r);
    }
    cruscotto::floors::Window window;
    if (!window.ok()) return 1;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display ||
        !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return 1;
    cruscotto::floors::TexturedRectangle rectangle(256);
    glViewport(0, 0, window.width, window.height);
    glClearColor(0.035f, 0.04f, 0.05f, 1);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Rect& r : rects)
        rectangle.draw(float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h), window.width,
                       window.height);
    SDL_GL_SwapWindow(window.window);

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    auto next = Clock::now();
    glEnable(GL_SCISSOR_TEST);
    while (window.pump()) {
        for (const Rect& r : rects) {
            glScissor(r.x, r.y, r.w, r.h);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            rectangle.draw(float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h), window.width,
                           window.height);
        }
        for (const Rect& r : rects) glXCopySubBufferMESA(display, drawable, r.x, r.y, r.w, r.h);
        next += period;
        const auto now = Clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
    return 0;
}
