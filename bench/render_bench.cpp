// The default dashboard in a real window (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise, e.g. x11 under Xvfb) with the software renderer, the carousel kept turning so every
// frame is drawn and presented (SDL_GL_SwapWindow, then glFinish, so a frame's time includes the
// rasteriser's). Medians and the worst frame; the submit (the renderer's draw on the main thread,
// its CPU time); the CPU of the main thread and of the whole process (llvmpipe's threads too),
// per frame; and what the frame allocated, counted by this binary's operator new.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <thread>
#include <vector>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "core/camera_animator.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace {
std::atomic<long> allocations{0}, allocatedBytes{0};
}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(long(n), std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The pair of the operator new above: malloc's memory goes back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double threadCpu() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double processCpu() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The dashboard, past start-up and the first-frame restore, with nothing leaving the machine.
struct Dashboard {
    fs::path data;
    std::ostringstream log;
    std::unique_ptr<DesktopRuntime> runtime;
    CameraAnimator* carousel = nullptr;

    Dashboard(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        data = fs::temp_directory_path() / ("cruscotto-render-bench-" + std::to_string(::getpid()));
        Config config;
        config.paths.assets = CRUSCOTTO_ASSETS_DIR;
        config.paths.data = data.string();
        config.window.width = width;
        config.window.height = height;
        // Every service on a port where nobody listens.
        for (std::string* url :
             {&config.app.weatherIpEchoUrl, &config.app.weatherGeolocationUrl,
              &config.app.weatherServiceUrl, &config.app.weatherIconUrl, &config.app.mapServiceUrl})
            *url = "http://127.0.0.1:9";
        config.app.location.source = LocationConfig::Source::fixed;
        runtime = std::make_unique<DesktopRuntime>(config, DesktopOptions{}, log);
        // Each frame finished: SDL's offscreen swap does not wait for the rasteriser.
        for (int i = 0; i < 60; ++i) {
            runtime->step(1.0 / 60);
            glFinish();
        }
        carousel = &runtime->engine().scene().require("AppGear").component<CameraAnimator>();
    }
    ~Dashboard() {
        runtime.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // A page further whenever the drum has all but arrived, as a held page button does (without
    // the click and the save).
    void keepTurning() {
        if (std::fabs(carousel->degreeAngle - carousel->nextAngle) < 1) {
            carousel->direction = 1;
            carousel->nextAngle = wrap360(carousel->nextAngle - 45);
        }
    }
};

// Each iteration one frame, drawn and presented: the engine's frame, the renderer's draw, the
// swap and glFinish.
void CarouselTurning(benchmark::State& state) {
    Dashboard d(int(state.range(0)), int(state.range(1)));
    DesktopRuntime& r = *d.runtime;
    const View view = r.view();
    std::vector<double> frame, submit;
    frame.reserve(1 << 16);
    submit.reserve(1 << 16);
    long drawAllocations = 0, frameAllocations = 0, frameBytes = 0;
    // Frames whose draw allocated though no text in it was laid out anew.
    long steadyFramesAllocating = 0;
    const double main0 = threadCpu(), process0 = processCpu();
    for (auto _ : state) {
        if (frame.size() == frame.capacity()) break;
        const auto t0 = Clock::now();
        const long a0 = allocations.load(), b0 = allocatedBytes.load();
        d.keepTurning();
        r.engine().frame(1.0 / 60);
        const long a1 = allocations.load();
        const double c0 = threadCpu();
        r.renderer().draw(r.engine().scene(), view);
        submit.push_back(threadCpu() - c0);
        drawAllocations += allocations.load() - a1;
        if (allocations.load() != a1 && r.renderer().stats().layouts == 0) ++steadyFramesAllocating;
        r.window().swap();
        glFinish();
        frameAllocations += allocations.load() - a0;
        frameBytes += allocatedBytes.load() - b0;
        frame.push_back(since(t0));
    }
    const double n = double(frame.size());
    state.counters["fps"] = 1 / median(frame);
    state.counters["frame_ms"] = median(frame) * 1e3;
    state.counters["worst_ms"] = *std::max_element(frame.begin(), frame.end()) * 1e3;
    state.counters["submit_ms"] = median(submit) * 1e3;
    state.counters["main_cpu_ms"] = (threadCpu() - main0) / n * 1e3;
    state.counters["process_cpu_ms"] = (processCpu() - process0) / n * 1e3;
    state.counters["allocs"] = double(frameAllocations) / n;
    state.counters["alloc_bytes"] = double(frameBytes) / n;
    state.counters["draw_allocs"] = double(drawAllocations) / n;
    state.counters["steady_allocating"] = double(steadyFramesAllocating);
    const DrawStats& s = r.renderer().stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["objects"] = s.objects;
    state.counters["culled"] = s.culled;
    state.counters["hidden"] = s.hidden;
    state.counters["triangles"] = s.triangles;
    state.counters["layouts"] = s.layouts;
    state.SetLabel(r.renderer().glVersion());
}
// 1280x720 is the figure that counts; the smaller size shows how much of it is per pixel.
BENCHMARK(CarouselTurning)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// The window's own loop for three seconds: paced at 60 Hz, drawn only when something changed.
// Frames presented per second, the worst frame's work (events to swap), and the CPU per second.
void PacedLoop(benchmark::State& state, bool turning) {
    Dashboard d(1280, 720);
    DesktopRuntime& r = *d.runtime;
    for (auto _ : state) {
        FramePacer pacer(60);
        long frames = 0, presented = 0;
        double worst = 0, pixels = 0, triangles = 0, objects = 0;
        const double main0 = threadCpu(), process0 = processCpu();
        const auto start = Clock::now();
        while (since(start) < 3) {
            const auto t0 = Clock::now();
            if (turning) d.keepTurning();
            r.step(1.0 / 60);
            ++frames;
            if (r.lastStep().drawn) {
                ++presented;
                const DrawStats& s = r.renderer().stats();
                pixels += double(s.drawnPixels);
                triangles += s.triangles;
                objects += s.objects;
                glFinish();
                worst = std::max(worst, since(t0));
            }
            std::this_thread::sleep_for(pacer.wait(Clock::now()));
        }
        const double seconds = since(start);
        state.counters["frames_per_s"] = double(frames) / seconds;
        state.counters["presented_per_s"] = double(presented) / seconds;
        state.counters["worst_ms"] = worst * 1e3;
        state.counters["main_cpu_pct"] = (threadCpu() - main0) / seconds * 100;
        state.counters["process_cpu_pct"] = (processCpu() - process0) / seconds * 100;
        // What a presented frame drew again, on average: the share of the screen, its meshes
        // and their triangles.
        const double shown = std::max(1.0, double(presented));
        state.counters["drawn_share"] = pixels / shown / (1280.0 * 720.0);
        state.counters["drawn_objects"] = objects / shown;
        state.counters["drawn_triangles"] = triangles / shown;
    }
}
BENCHMARK_CAPTURE(PacedLoop, turning, true)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PacedLoop, idle, false)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
