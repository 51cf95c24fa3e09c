// The floor of a frame drawn whole: a full-screen textured quad drawn with the mesh shader,
// swapped and finished, as fast as it goes, for --frames N frames (300 unless told) after 30 to
// warm up. Prints the median frame in milliseconds and the process's CPU per frame (every
// thread), "frame_ms=F cpu_ms=C".
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/floors/floor_gl.hpp"

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    cruscotto::floors::Window window;
    if (!window.ok()) return 1;
    cruscotto::floors::TexturedRectangle quad(1024);
    glViewport(0, 0, window.width, window.height);
    glClearColor(0.035f, 0.04f, 0.05f, 1);
    glEnable(GL_DEPTH_TEST);
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    double cpu0 = 0;
    for (int i = 0; i < frames + 30 && window.pump(); ++i) {
        if (i == 30) cpu0 = cpu();
        const auto t0 = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        quad.draw(0, 0, float(window.width), float(window.height), window.width, window.height);
        SDL_GL_SwapWindow(window.window);
        glFinish();
        if (i >= 30) times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (times.empty()) return 1;
    const double perFrame = (cpu() - cpu0) / double(times.size());
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    std::printf("frame_ms=%.3f cpu_ms=%.3f\n", times[times.size() / 2] * 1e3, perFrame * 1e3);
    return 0;
}
