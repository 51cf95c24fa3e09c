// A drive replayed in the dashboard's window under X (tools/bench.sh runs it on two cores): an
// NMEA log of a drive through town and out of it, one fix a second with 12 m of wandering
// error, played in real time, the map's tiles from a tile server on 127.0.0.1; the window's own
// loop paced at 60 Hz. Ten minutes with CRUSCOTTO_DRIVE_SECONDS=600 (60 s unless told). Reports
// the longest frame's work (events to the frame shown) and how many took over 20 ms, the frames
// shown a second, the CPU, and the resident memory a minute in and at the end.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/bench_support.hpp"
#include "bench/dashboard_window.hpp"
#include "bench/window_support.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "tests/support/noisy_drive.hpp"
#include "tests/support/tile_server.hpp"

namespace cruscotto {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Stops at lights, a stretch of town, a road out of it, for as long as asked.
std::vector<testing::DriveLeg> legs(double seconds) {
    const testing::DriveLeg round[] = {{40, 50}, {20, 30}, {15, 0}, {60, 50},
                                       {90, 90}, {30, 70}, {10, 0}, {45, 40}};
    std::vector<testing::DriveLeg> out;
    for (double total = 0; total < seconds + 20;)
        for (const auto& leg : round) {
            out.push_back(leg);
            total += leg.seconds;
        }
    return out;
}

void DriveInWindow(benchmark::State& state) {
    if (!bench::underX(state)) return;
    const char* told = std::getenv("CRUSCOTTO_DRIVE_SECONDS");
    const double seconds = told ? std::atof(told) : 60;
    TempDir dir("drive-window-bench");
    testing::NoisyDriveOptions options;
    options.wanderMetres = 12;
    const std::string log = dir.path + "/drive.nmea";
    std::ofstream(log) << testing::nmeaLog(testing::noisyDrive(legs(seconds), options), 1.1);
    testing::TileServer tiles(bench::mapPng(256));
    bench::DashboardWindow d(1280, 720, [&](Config& c) {
        c.app.location.source = LocationConfig::Source::replay;
        c.app.location.replayFile = log;
        c.app.location.replaySpeed = 1;
        c.app.location.replayLoop = false;
        c.app.map.source = MapConfig::Source::xyz;
        c.app.map.tileUrl = tiles.urlTemplate();
    });
    DesktopRuntime& r = *d.runtime;
    std::vector<double> work;
    work.reserve(std::size_t(seconds * 70));
    double rssMinute = 0, presentedPerS = 0, cpuPct = 0;
    for (auto _ : state) {
        FramePacer pacer(60);
        timespec c0{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        const auto start = Clock::now();
        while (since(start) < seconds) {
            const auto t0 = Clock::now();
            r.step(1.0 / 60);
            if (r.lastStep().drawn) {
                glFinish();
                work.push_back(since(t0));
            }
            if (rssMinute == 0 && since(start) > std::min(60.0, seconds / 2))
                rssMinute = bench::residentBytes();
            std::this_thread::sleep_for(pacer.wait(Clock::now()));
        }
        timespec c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        const double elapsed = since(start);
        presentedPerS = double(work.size()) / elapsed;
        cpuPct = (double(c1.tv_sec - c0.tv_sec) + double(c1.tv_nsec - c0.tv_nsec) * 1e-9) /
                 elapsed * 100;
    }
    if (tiles.asked().empty()) state.SkipWithError("the map asked for no tile");
    std::sort(work.begin(), work.end());
    const auto over = work.end() - std::upper_bound(work.begin(), work.end(), 0.020);
    state.counters["frames_shown"] = double(work.size());
    state.counters["presented_per_s"] = presentedPerS;
    state.counters["worst_ms"] = work.empty() ? 0 : work.back() * 1e3;
    state.counters["p99_ms"] = work.empty() ? 0 : work[work.size() * 99 / 100] * 1e3;
    state.counters["frames_over_20ms"] = double(over);
    state.counters["process_cpu_pct"] = cpuPct;
    state.counters["rss_MB_minute"] = rssMinute / 1e6;
    state.counters["rss_MB_end"] = bench::residentBytes() / 1e6;
    state.counters["tiles_asked"] = double(tiles.asked().size());
    state.counters["lp_threads"] = bench::llvmpipeThreads();
    state.counters["cores"] = bench::usableCores();
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(DriveInWindow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
