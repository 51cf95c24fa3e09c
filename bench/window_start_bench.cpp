// Window start to the first frame presented, for the program with the machine's own apps and
// with 2,000 synthetic apps, beside a bare SDL2 window with a GL context measured the same way in
// the same run: each is started as a process with the probe loaded beside it (the time from the
// start to the first SDL_GL_SwapWindow that returned, and the resident memory then and after a
// while of frames). SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise (x11 under
// Xvfb for a real window).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "bench/bench_support.hpp"
#include "bench/cache_tree.hpp"
#include "bench/desktop_tree.hpp"
#include "platform/files/temp_dir.hpp"

extern char** environ;

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

constexpr int syntheticApps = 2000;
// Long enough for the icons shown to come in after the first frame.
constexpr double settleSeconds = 1.5;

struct Probe {
    double firstFrame = 0;  // seconds from the start
    double firstRss = 0, settledRss = 0, firstAnon = 0;
    double peakRss = 0;  // over the whole run, as the kernel counted it
};

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts program with the probe, waits (at most 60 s) for the probe to end it.
std::optional<Probe> startOnce(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& extraEnv, const std::string& out) {
    std::vector<std::string> env = extraEnv;
    if (!std::getenv("SDL_VIDEODRIVER")) env.push_back("SDL_VIDEODRIVER=offscreen");
    if (!std::getenv("SDL_AUDIODRIVER")) env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back(std::string("LD_PRELOAD=") + CRUSCOTTO_FIRST_FRAME_PROBE);
    env.push_back("CRUSCOTTO_PROBE_OUT=" + out);
    env.push_back("CRUSCOTTO_PROBE_SETTLE=" + std::to_string(settleSeconds));
    // Then what the bench inherited, but not a variable given here: getenv takes the first, and
    // an inherited XDG_DATA_DIRS would bring the machine's apps instead of the synthetic ones.
    const auto ours = long(env.size());
    auto nameOf = [](std::string_view e) { return e.substr(0, e.find('=') + 1); };
    for (char** e = environ; *e; ++e) {
        const auto name = nameOf(*e);
        if (std::none_of(env.begin(), env.begin() + ours,
                         [&](const std::string& g) { return g.starts_with(name); }))
            env.emplace_back(*e);
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    fs::remove(out);
    const double t0 = steadyNow();
    env.push_back("CRUSCOTTO_PROBE_T0=" + std::to_string(t0));
    std::vector<char*> av, ev;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    for (auto& e : env) ev.push_back(e.data());
    ev.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    struct rusage usage {};
    for (;;) {
        int status = 0;
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
        if (steadyNow() - t0 > 60) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(out);
    Probe p;
    if (!(in >> p.firstFrame >> p.firstRss >> p.settledRss >> p.firstAnon)) return std::nullopt;
    p.peakRss = double(usage.ru_maxrss) * 1024;
    return p;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void run(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
         const std::vector<std::string>& env, const std::string& out) {
    std::vector<double> first, rss, settled, anon, peak;
    for (auto _ : state) {
        auto p = startOnce(program, args, env, out);
        if (!p) {
            state.SkipWithError("the program did not present a frame");
            return;
        }
        state.SetIterationTime(p->firstFrame);
        first.push_back(p->firstFrame);
        rss.push_back(p->firstRss);
        settled.push_back(p->settledRss);
        anon.push_back(p->firstAnon);
        peak.push_back(p->peakRss);
    }
    state.counters["first_frame_ms_median"] = median(first) * 1000;
    state.counters["rss_MB_first_frame"] = median(rss) / 1e6;
    state.counters["rss_MB_settled"] = median(settled) / 1e6;
    state.counters["rss_anon_MB_first_frame"] = median(anon) / 1e6;
    state.counters["rss_MB_peak"] = median(peak) / 1e6;
    state.counters["load_1min"] = bench::loadAverage();
}

// On the disk the program's files would live on, not a memory file system.
struct Tree : TempDir {
    Tree() : TempDir("window-start-bench", fs::current_path().string()) {}
};

// Lines for the config's tables, and tables of its own.
struct ConfigExtra {
    std::string paths, map, tables;
};

// A config that keeps every service on this machine, on a port where nobody listens.
std::string writeConfig(const std::string& dir, const std::string& dataDir,
                        const ConfigExtra& extra = {}) {
    const std::string path = dir + "/config.toml";
    std::ofstream(path) << "[paths]\ndata = \"" << dataDir << "\"\n"
                        << extra.paths
                        << "[location]\nsource = \"fixed\"\nfixed_latitude = 42.5\n"
                           "fixed_longitude = 12.5\n[map]\nservice_url = "
                           "\"http://127.0.0.1:9/wms\"\n"
                        << extra.map
                        << "[weather]\nip_echo_url = "
                           "\"http://127.0.0.1:9\"\ngeolocation_url = \"http://127.0.0.1:9\"\n"
                           "service_url = \"http://127.0.0.1:9\"\nicon_url = "
                           "\"http://127.0.0.1:9\"\n"
                        << extra.tables;
    return path;
}

void WindowStartBareSdlGlWindow(benchmark::State& state) {
    Tree tree;
    run(state, CRUSCOTTO_BARE_WINDOW, {}, {}, tree.path + "/probe");
}
BENCHMARK(WindowStartBareSdlGlWindow)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void WindowStartMachineApps(benchmark::State& state) {
    Tree tree;
    const std::string data = tree.path + "/data";
    fs::create_directories(data);
    const std::string config = writeConfig(tree.path, data);
    run(state, CRUSCOTTO_PROGRAM, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR}, {},
        tree.path + "/probe");
}
BENCHMARK(WindowStartMachineApps)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void WindowStartSyntheticApps(benchmark::State& state) {
    Tree tree;
    const bench::DesktopTree desktop = bench::writeDesktopTree(tree.path, syntheticApps);
    const std::string data = tree.path + "/data";
    fs::create_directories(data);
    // Every button bound to an installed app, so the first frame shows 64 of their icons.
    bench::writeBoundSettings(data, "org.example.app", ".desktop");
    const std::string config = writeConfig(tree.path, data);
    run(state, CRUSCOTTO_PROGRAM, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR},
        {"XDG_DATA_DIRS=" + desktop.share, "XDG_DATA_HOME=" + desktop.home,
         "XDG_CONFIG_HOME=" + desktop.config},
        tree.path + "/probe");
    state.counters["apps"] = syntheticApps;
}
BENCHMARK(WindowStartSyntheticApps)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// A cache folder of 200,000 entries at start, beside an empty one: the scan runs on a thread of
// its own, and the first frame waits for none of it.
void windowStartWithCache(benchmark::State& state, int entries) {
    Tree tree;
    const std::string data = tree.path + "/data";
    fs::create_directories(data);
    std::string cache = tree.path + "/cache";
    if (entries > 0) cache = bench::cacheTree(entries);
    fs::create_directories(cache);
    const std::string config = writeConfig(
        tree.path, data, {"cache = \"" + cache + "\"\n", "", "[cache]\nmax_megabytes = 4000\n"});
    run(state, CRUSCOTTO_PROGRAM, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR}, {},
        tree.path + "/probe");
    state.counters["entries"] = entries;
}

void WindowStartEmptyCache(benchmark::State& state) { windowStartWithCache(state, 0); }
BENCHMARK(WindowStartEmptyCache)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void WindowStart200000CacheEntries(benchmark::State& state) { windowStartWithCache(state, 200000); }
BENCHMARK(WindowStart200000CacheEntries)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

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
    const std::string config = writeConfig(
        tree.path, data, {"", "source = \"mbtiles\"\nmbtiles_file = \"" + map + "\"\n", ""});
    run(state, CRUSCOTTO_PROGRAM, {"--config", config, "--assets", CRUSCOTTO_ASSETS_DIR}, {},
        tree.path + "/probe");
}

void WindowStartMapFileOrdinaryTile(benchmark::State& state) {
    windowStartWithMapFile(state, "zeroblob(20000)");
}
BENCHMARK(WindowStartMapFileOrdinaryTile)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void WindowStartMapFileTileOf900Megabytes(benchmark::State& state) {
    windowStartWithMapFile(state, "zeroblob(900000000)");
}
BENCHMARK(WindowStartMapFileTileOf900Megabytes)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
