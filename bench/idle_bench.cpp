// The idle dashboard as a user starts it (build/cruscotto in a window under X, its own choice of
// rasteriser threads), measured from outside beside its floors in the same run: its CPU over
// every thread beside a program that draws the rectangles the dashboard's idle frame shows anew
// and copies them to the window 60 times a second, with no rasteriser threads and with two (the
// ratio is to the cheaper); its resident memory after a minute beside a bare GL window that draws
// nothing, run with as many rasteriser threads as the dashboard took. Medians of three runs.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/dashboard_window.hpp"
#include "bench/window_support.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/sdl/frame_pacer.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using bench::median;

// On the disk the program's files would live on, not a memory file system.
struct Tree : TempDir {
    Tree() : TempDir("idle-bench", fs::current_path().string()) {
        fs::create_directories(path + "/data");
        config = bench::writeOfflineConfig(path, path + "/data");
    }
    std::string config;
};

// The dashboard as a user starts it: LP_NUM_THREADS only as this benchmark found it, the
// machine's own apps; its cache in the tree.
std::unique_ptr<bench::Spawned> startDashboard(const Tree& tree) {
    std::vector<std::string> env{"XDG_CACHE_HOME=" + tree.path + "/cache"};
    std::vector<std::string> unset;
    if (bench::startingLpThreads().empty())
        unset.push_back("LP_NUM_THREADS");
    else
        env.push_back("LP_NUM_THREADS=" + bench::startingLpThreads());
    return std::make_unique<bench::Spawned>(
        CRUSCOTTO_PROGRAM,
        std::vector<std::string>{"--config", tree.config, "--assets", CRUSCOTTO_ASSETS_DIR}, env,
        unset);
}

struct IdleDamage {
    std::vector<PixelRect> rects;
    double objects = 0, triangles = 0, passes = 0;
};

// What the dashboard's idle frame shows anew, once start-up has settled: the window's own loop
// for eight seconds, then the damage of the last frame drawn, and what a frame drew on average
// over the last two seconds.
IdleDamage measureIdleDamage() {
    bench::DashboardWindow d;
    DesktopRuntime& r = *d.runtime;
    using Clock = std::chrono::steady_clock;
    IdleDamage idle;
    FramePacer pacer(60);
    long drawn = 0;
    const auto start = Clock::now();
    for (auto now = start; now - start < std::chrono::seconds(8); now = Clock::now()) {
        r.step(1.0 / 60);
        if (r.lastStep().drawn) {
            const Damage& damage = r.renderer().damage();
            idle.rects.assign(damage.begin(), damage.end());
            if (now - start > std::chrono::seconds(6)) {
                const DrawStats& s = r.renderer().stats();
                idle.objects += s.objects;
                idle.triangles += s.triangles;
                idle.passes += s.passes;
                ++drawn;
            }
        }
        std::this_thread::sleep_for(pacer.wait(Clock::now()));
    }
    const double n = double(std::max(1L, drawn));
    idle.objects /= n;
    idle.triangles /= n;
    idle.passes /= n;
    return idle;
}

// The floor's CPU, a share of one core, over ten seconds after two to settle.
double rectanglesFloor(const std::vector<PixelRect>& rects, int threads) {
    std::vector<std::string> args;
    for (const PixelRect& r : rects)
        args.insert(args.end(),
                    {"--rect", std::to_string(r.x0) + "," + std::to_string(r.y0) + "," +
                                   std::to_string(r.width()) + "," + std::to_string(r.height())});
    bench::Spawned floor(CRUSCOTTO_FLOOR_RECTANGLES, args,
                         {"LP_NUM_THREADS=" + std::to_string(threads)});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return floor.cpuPercentOver(10);
}

void IdleWindowBesideRectangles(benchmark::State& state) {
    if (!bench::underX(state)) return;
    const IdleDamage idle = measureIdleDamage();
    if (idle.rects.empty()) {
        state.SkipWithError("the idle dashboard drew nothing anew");
        return;
    }
    std::vector<double> ours, floor0, floor2;
    int threads = -1;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            floor0.push_back(rectanglesFloor(idle.rects, 0));
            floor2.push_back(rectanglesFloor(idle.rects, 2));
            Tree tree;
            auto dashboard = startDashboard(tree);
            // Past start-up: the fonts, the icons, the services that do not answer.
            std::this_thread::sleep_for(std::chrono::seconds(8));
            threads = bench::llvmpipeThreads(std::to_string(dashboard->pid()));
            ours.push_back(dashboard->cpuPercentOver(10));
        }
    }
    for (double v : {median(ours), median(floor0), median(floor2)})
        if (v < 0) {
            state.SkipWithError("a program ended before it was measured");
            return;
        }
    const double best = std::min(median(floor0), median(floor2));
    state.counters["cpu_pct"] = median(ours);
    state.counters["floor_0_threads_pct"] = median(floor0);
    state.counters["floor_2_threads_pct"] = median(floor2);
    state.counters["ratio"] = median(ours) / best;
    state.counters["lp_threads"] = threads;
    state.counters["damaged_rects"] = double(idle.rects.size());
    std::int64_t area = 0;
    for (const PixelRect& r : idle.rects) area += r.area();
    state.counters["damaged_share"] = double(area) / (1280.0 * 720.0);
    state.counters["drawn_objects"] = idle.objects;
    state.counters["drawn_triangles"] = idle.triangles;
    state.counters["passes"] = idle.passes;
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(IdleWindowBesideRectangles)->Unit(benchmark::kSecond)->Iterations(1);

// Three dashboards and three bare windows side by side for a minute; the resident memory of each
// then.
void IdleMemoryBesideBareWindow(benchmark::State& state) {
    if (!bench::underX(state)) return;
    std::vector<double> ours, floors;
    int threads = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Tree>> trees;
        std::vector<std::unique_ptr<bench::Spawned>> dashboards, bare;
        for (int i = 0; i < 3; ++i) {
            trees.push_back(std::make_unique<Tree>());
            dashboards.push_back(startDashboard(*trees.back()));
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        threads = bench::llvmpipeThreads(std::to_string(dashboards.front()->pid()));
        for (int i = 0; i < 3; ++i)
            bare.push_back(std::make_unique<bench::Spawned>(
                CRUSCOTTO_BARE_WINDOW, std::vector<std::string>{},
                std::vector<std::string>{"LP_NUM_THREADS=" + std::to_string(threads)}));
        std::this_thread::sleep_for(std::chrono::seconds(55));
        for (auto& d : dashboards) ours.push_back(d->residentBytes());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        for (auto& b : bare) floors.push_back(b->residentBytes());
    }
    if (median(ours) <= 0 || median(floors) <= 0) {
        state.SkipWithError("a program ended before it was measured");
        return;
    }
    state.counters["rss_MB"] = median(ours) / 1e6;
    state.counters["floor_rss_MB"] = median(floors) / 1e6;
    state.counters["ratio"] = median(ours) / median(floors);
    state.counters["lp_threads"] = threads;
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(IdleMemoryBesideBareWindow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
