// Window start to the first frame presented, under X (tools/bench.sh), for the program with the
// machine's own apps and with 2,000 synthetic apps, each beside its floor in the same run: a bare
// SDL2 window with a GL context that presents one frame. The two are started in turn, seven
// times each, as processes with the probe loaded beside them, which times both the same way (the
// time from the start to the first SDL_GL_SwapWindow that returned, and the resident memory
// then). Medians; the program runs with its own choice of rasteriser threads, the floor with as
// many.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bench/cache_tree.hpp"
#include "bench/desktop_tree.hpp"
#include "bench/window_support.hpp"
#include "platform/files/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using bench::median;

constexpr int syntheticApps = 2000;
constexpr int runs = 7;

struct Probe {
    double firstFrame = 0;  // seconds from the start
    double rss = 0, anon = 0;
    double peak = 0;  // over the whole run, as the kernel counted it
};

// Starts program with the probe, waits (at most 60 s) for the probe to end it.
std::optional<Probe> startOnce(const std::string& program, const std::vector<std::string>& args,
                               std::vector<std::string> env, const std::vector<std::string>& unset,
                               const std::string& out) {
    fs::remove(out);
    env.push_back(std::string("LD_PRELOAD=") + CRUSCOTTO_FIRST_FRAME_PROBE);
    env.push_back("CRUSCOTTO_PROBE_OUT=" + out);
    env.push_back("CRUSCOTTO_PROBE_T0=" + std::to_string(bench::steadySeconds()));
    bench::Spawned p(program, args, env, unset);
    if (p.wait(60) != 0) return std::nullopt;
    std::ifstream in(out);
    Probe probe;
    if (!(in >> probe.firstFrame >> probe.rss >> probe.anon)) return std::nullopt;
    probe.peak = p.peakBytes();
    return probe;
}

// On the disk the program's files would live on, not a memory file system.
struct Tree : TempDir {
    Tree() : TempDir("window-start-bench", fs::current_path().string()) {}
};

// The program and the bare window in turn; env is the program's (its apps).
void run(benchmark::State& state, const Tree& tree, const std::vector<std::string>& args,
         std::vector<std::string> env) {
    if (!bench::underX(state)) return;
    std::vector<std::string> unset;
    if (bench::startingLpThreads().empty())
        unset.push_back("LP_NUM_THREADS");
    else
        env.push_back("LP_NUM_THREADS=" + bench::startingLpThreads());
    env.push_back("XDG_CACHE_HOME=" + tree.path + "/cache");
    // The rasteriser threads the program takes, seen once in a run of its own.
    int threads = 0;
    {
        bench::Spawned p(CRUSCOTTO_PROGRAM, args, env, unset);
        for (int i = 0; i < 100 && threads == 0 && p.running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            threads = bench::llvmpipeThreads(std::to_string(p.pid()));
        }
    }
    std::vector<double> first, rss, anon, peak, floorFirst, floorRss;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            auto f =
                startOnce(CRUSCOTTO_BARE_WINDOW, {}, {"LP_NUM_THREADS=" + std::to_string(threads)},
                          {}, tree.path + "/probe");
            auto p = startOnce(CRUSCOTTO_PROGRAM, args, env, unset, tree.path + "/probe");
            if (!f || !p) {
                state.SkipWithError("a program did not present a frame");
                return;
            }
            floorFirst.push_back(f->firstFrame);
            floorRss.push_back(f->rss);
            first.push_back(p->firstFrame);
            rss.push_back(p->rss);
            anon.push_back(p->anon);
            peak.push_back(p->peak);
        }
    }
    state.counters["first_frame_ms"] = median(first) * 1000;
    state.counters["floor_first_frame_ms"] = median(floorFirst) * 1000;
    state.counters["ratio"] = median(first) / median(floorFirst);
    state.counters["rss_MB_first_frame"] = median(rss) / 1e6;
    state.counters["floor_rss_MB_first_frame"] = median(floorRss) / 1e6;
    state.counters["rss_anon_MB_first_frame"] = median(anon) / 1e6;
    state.counters["rss_MB_peak"] = median(peak) / 1e6;
    state.counters["lp_threads"] = threads;
    state.counters["load"] = bench::loadAverage();
}

void WindowStartMachineApps(benchmark::State& state) {
    Tree tree;
    const std::string data = tree.path + "/data";
    fs::create_directories(data);
    const std::string config = bench::writeOfflineConfig(tree.path, data);
    run(state, tree, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR}, {});
}
BENCHMARK(WindowStartMachineApps)->Unit(benchmark::kMillisecond)->Iterations(1);

void WindowStartSyntheticApps(benchmark::State& state) {
    Tree tree;
    const bench::DesktopTree desktop = bench::writeDesktopTree(tree.path, syntheticApps);
    const std::string data = tree.path + "/data";
    fs::create_directories(data);
    // Every button bound to an installed app, so the first frame shows 64 of their icons.
    bench::writeBoundSettings(data, "org.example.app", ".desktop");
    const std::string config = bench::writeOfflineConfig(tree.path, data);
    run(state, tree, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR},
        {"XDG_DATA_DIRS=" + desktop.share, "XDG_DATA_HOME=" + desktop.home,
         "XDG_CONFIG_HOME=" + desktop.config});
    state.counters["apps"] = syntheticApps;
}
BENCHMARK(WindowStartSyntheticApps)->Unit(benchmark::kMillisecond)->Iterations(1);

// A cache folder of 200,000 entries at start, beside an empty one: the scan runs on a thread of
// its own, and the first frame waits for none of it.
void windowStartWithCache(benchmark::State& state, int entries) {
    Tree tree;
    const std::string data = tree.path + "/data";
    fs::create_directories(data);
    std::string cache = tree.path + "/cache-folder";
    if (entries > 0) cache = bench::cacheTree(entries);
    fs::create_directories(cache);
    const std::string config = bench::writeOfflineConfig(
        tree.path, data, {"cache = \"" + cache + "\"\n", "", "[cache]\nmax_megabytes = 4000\n"});
    run(state, tree, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR}, {});
    state.counters["entries"] = entries;
}

void WindowStartEmptyCache(benchmark::State& state) { windowStartWithCache(state, 0); }
BENCHMARK(WindowStartEmptyCache)->Unit(benchmark::kMillisecond)->Iterations(1);

void WindowStart200000CacheEntries(benchmark::State& state) { windowStartWithCache(state, 200000); }
BENCHMARK(WindowStart200000CacheEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

// The map from an MBTiles file whose one tile is a view SQLite would build as 900 MB, beside a
// file whose tile is an ordinary 20 kB: the peak memory of the whole process.
void windowStartWithMapFile(benchmark::State& state, const std::string& tileData) {
    Tree tree;
    const std::string data = tree.path + "/data", map = tree.path + "/map.mbtiles";
    fs::create_directories(data);
    if (bench::processSeconds({"sqlite3", map,
                               "CREATE TABLE t (zoom_level INTEGER, tile_column INTEGER, "
                               "tile_row INTEGER); INSERT INTO t VALUES (0, 0, 0); CREATE VIEW "
                               "tiles AS SELECT zoom_level, tile_column, tile_row, " +
                                   tileData + " AS tile_data FROM t;"}) < 0)
        return state.SkipWithError("cannot make the file (the sqlite3 shell)");
    const std::string config = bench::writeOfflineConfig(
        tree.path, data, {"", "source = \"mbtiles\"\nmbtiles_file = \"" + map + "\"\n", ""});
    run(state, tree, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR}, {});
}

void WindowStartMapFileOrdinaryTile(benchmark::State& state) {
    windowStartWithMapFile(state, "zeroblob(20000)");
}
BENCHMARK(WindowStartMapFileOrdinaryTile)->Unit(benchmark::kMillisecond)->Iterations(1);

void WindowStartMapFileTileOf900Megabytes(benchmark::State& state) {
    windowStartWithMapFile(state, "zeroblob(900000000)");
}
BENCHMARK(WindowStartMapFileTileOf900Megabytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
