// The default dashboard in a window under X (tools/bench.sh) with the software renderer: every
// frame drawn whole beside the floor of a whole frame (a full-screen textured quad, a process of
// its own run with as many rasteriser threads as the dashboard has, in the same run), and the
// window's own loop with the carousel kept turning. Each figure is the median of three runs; the
// CPU is the whole process's (llvmpipe's threads too); what a frame allocated is counted by this
// binary's operator new.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

#include "bench/dashboard_window.hpp"
#include "bench/window_support.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/sdl/frame_pacer.hpp"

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

using Clock = std::chrono::steady_clock;
using bench::median;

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

struct QuadFloor {
    double frameMs = 0, cpuMs = 0;
};

// The floor program's median frame and CPU a frame, with the rasteriser threads given.
QuadFloor runQuadFloor(int threads) {
    TempDir dir("render-bench");
    const std::string out = dir.path + "/quad";
    bench::Spawned quad(CRUSCOTTO_FLOOR_QUAD, {"--frames", "300"},
                        {"LP_NUM_THREADS=" + std::to_string(threads)}, {}, out);
    QuadFloor f;
    if (quad.wait(120) != 0) return f;
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    if (std::sscanf(line.c_str(), "frame_ms=%lf cpu_ms=%lf", &f.frameMs, &f.cpuMs) != 2) f = {};
    return f;
}

// Every frame drawn whole and presented: the engine's frame, the renderer's draw, the swap and
// glFinish, 300 frames a run; three runs of the dashboard, each after one of the floor.
void WholeFramesBesideQuad(benchmark::State& state) {
    if (!bench::underX(state)) return;
    bench::DashboardWindow d(int(state.range(0)), int(state.range(1)));
    DesktopRuntime& r = *d.runtime;
    const View view = r.view();
    const int threads = bench::llvmpipeThreads();
    std::vector<double> frameMs, worstMs, submitMs, mainMs, cpuMs, floorMs, floorCpuMs;
    long drawAllocations = 0, frameAllocations = 0, frameBytes = 0, frames = 0;
    // Frames whose draw allocated though no text in it was laid out anew.
    long steadyFramesAllocating = 0;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            const QuadFloor f = runQuadFloor(threads);
            if (f.frameMs <= 0) {
                state.SkipWithError("the floor program did not run");
                return;
            }
            floorMs.push_back(f.frameMs);
            floorCpuMs.push_back(f.cpuMs);
            std::vector<double> frame, submit;
            const double main0 = threadCpu(), process0 = processCpu();
            for (int i = 0; i < 300; ++i) {
                const auto t0 = Clock::now();
                const long a0 = allocations.load(), b0 = allocatedBytes.load();
                d.keepTurning();
                r.engine().frame(1.0 / 60);
                const long a1 = allocations.load();
                const double c0 = threadCpu();
                r.renderer().damageAll();
                r.renderer().draw(r.engine().scene(), view);
                submit.push_back(threadCpu() - c0);
                drawAllocations += allocations.load() - a1;
                if (allocations.load() != a1 && r.renderer().stats().layouts == 0)
                    ++steadyFramesAllocating;
                r.window().swap();
                glFinish();
                frameAllocations += allocations.load() - a0;
                frameBytes += allocatedBytes.load() - b0;
                frame.push_back(since(t0));
            }
            frames += long(frame.size());
            frameMs.push_back(median(frame) * 1e3);
            worstMs.push_back(*std::max_element(frame.begin(), frame.end()) * 1e3);
            submitMs.push_back(median(submit) * 1e3);
            mainMs.push_back((threadCpu() - main0) / double(frame.size()) * 1e3);
            cpuMs.push_back((processCpu() - process0) / double(frame.size()) * 1e3);
        }
    }
    const double n = double(std::max(1L, frames));
    state.counters["frame_ms"] = median(frameMs);
    state.counters["floor_frame_ms"] = median(floorMs);
    state.counters["ratio"] = median(frameMs) / median(floorMs);
    state.counters["cpu_ms"] = median(cpuMs);
    state.counters["floor_cpu_ms"] = median(floorCpuMs);
    state.counters["cpu_ratio"] = median(cpuMs) / median(floorCpuMs);
    state.counters["worst_ms"] = *std::max_element(worstMs.begin(), worstMs.end());
    state.counters["submit_ms"] = median(submitMs);
    state.counters["main_cpu_ms"] = median(mainMs);
    state.counters["allocs"] = double(frameAllocations) / n;
    state.counters["alloc_bytes"] = double(frameBytes) / n;
    state.counters["draw_allocs"] = double(drawAllocations) / n;
    state.counters["steady_allocating"] = double(steadyFramesAllocating);
    const DrawStats& s = r.renderer().stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["objects"] = s.objects;
    state.counters["triangles"] = s.triangles;
    state.counters["lp_threads"] = threads;
    state.counters["load"] = bench::loadAverage();
    state.SetLabel(r.renderer().glVersion());
}
// 1280x720 is the figure that counts; the smaller size shows how much of it is per pixel.
BENCHMARK(WholeFramesBesideQuad)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The window's own loop with the carousel kept turning, paced at 60 Hz and drawn where it
// changed, three runs of 10 s: frames presented a second, the longest frame's work (events to
// the frame shown), how many took over 20 ms, the longest gap between two frames shown, and the
// CPU per second.
void TurningInWindow(benchmark::State& state) {
    if (!bench::underX(state)) return;
    bench::DashboardWindow d;
    DesktopRuntime& r = *d.runtime;
    std::vector<double> presentedPerS, worstMs, gapMs, cpuPct, mainPct, drawnShare;
    long over20 = 0;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            FramePacer pacer(60);
            long presented = 0;
            double worst = 0, gap = 0, pixels = 0;
            auto lastShown = Clock::now();
            const double main0 = threadCpu(), process0 = processCpu();
            const auto start = Clock::now();
            while (since(start) < 10) {
                const auto t0 = Clock::now();
                d.keepTurning();
                r.step(1.0 / 60);
                if (r.lastStep().drawn) {
                    glFinish();
                    const double work = since(t0);
                    worst = std::max(worst, work);
                    over20 += work > 0.020;
                    gap = std::max(gap, since(lastShown));
                    lastShown = Clock::now();
                    pixels += double(r.renderer().stats().drawnPixels);
                    ++presented;
                }
                std::this_thread::sleep_for(pacer.wait(Clock::now()));
            }
            const double seconds = since(start);
            presentedPerS.push_back(double(presented) / seconds);
            worstMs.push_back(worst * 1e3);
            gapMs.push_back(gap * 1e3);
            cpuPct.push_back((processCpu() - process0) / seconds * 100);
            mainPct.push_back((threadCpu() - main0) / seconds * 100);
            drawnShare.push_back(pixels / std::max(1.0, double(presented)) / (1280.0 * 720.0));
        }
    }
    state.counters["presented_per_s"] = median(presentedPerS);
    state.counters["worst_ms"] = *std::max_element(worstMs.begin(), worstMs.end());
    state.counters["frames_over_20ms"] = double(over20);
    state.counters["longest_gap_ms"] = *std::max_element(gapMs.begin(), gapMs.end());
    state.counters["process_cpu_pct"] = median(cpuPct);
    state.counters["main_cpu_pct"] = median(mainPct);
    state.counters["drawn_share"] = median(drawnShare);
    state.counters["lp_threads"] = bench::llvmpipeThreads();
    state.counters["cores"] = bench::usableCores();
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(TurningInWindow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
