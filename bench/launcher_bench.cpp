// Start-up to the first frame of the default dashboard with many installed apps carrying 192 px
// icons: through the scripted package manager (Android's road, which decodes every icon at
// once), and through the desktop backend over a desktop laid out like a real one (icons decoded
// off the frame once shown), with the resident memory; then the time until the icons a first
// frame shows (64 buttons, the selector's first page) are in. And the latency of one settings
// save with and without the flush to the device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/bench_support.hpp"
#include "bench/desktop_tree.hpp"
#include "core/camera_animator.hpp"
#include "core/settings_file.hpp"
#include "engine/engine.hpp"
#include "launcher/app_catalogue.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/xdg/xdg_icon_decoder.hpp"
#include "platform/xdg/xdg_packages.hpp"
#include "tests/app/default_scene.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// On the disk the data directory would live on, not a memory file system.
struct TempTree : TempDir {
    TempTree() : TempDir("launcher-bench", fs::current_path().string()) {}
};

void runStartUp(benchmark::State& state, HeadlessPlatform& platform, const Services& services,
                int apps) {
    const double before = bench::residentBytes();
    double after = before;
    for (auto _ : state) {
        Engine engine(testing::loadDefaultScene(platform.resources), services);
        engine.frame(1.0 / 60);
        auto* c = CameraAnimator::getInstance();
        if (!c || c->installedAppCount != apps || !c->solouna)
            state.SkipWithError("start-up did not build the catalogue and restore");
        benchmark::DoNotOptimize(c);
        platform.events.clear();
        after = bench::residentBytes();
    }
    state.counters["rss_MB"] = after / 1e6;
    state.counters["rss_growth_MB"] = (after - before) / 1e6;
}

// Arg: the number of installed apps (0 shows what the scene alone costs).
void StartUpToFirstFrameScriptedApps(benchmark::State& state) {
    const int apps = int(state.range(0));
    TempTree tree;
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    platform.device.setPlatform(PlatformId::android);
    platform.storage.setDirectory(tree.path);
    const std::string png = bench::appIconPng(1);
    for (int i = 0; i < apps; ++i) {
        std::string icon = tree.path + "/icon" + std::to_string(i) + ".png";
        bench::writeFile(icon, i < 64 ? bench::appIconPng(i) : png);
        platform.packages.apps.push_back(
            {"org.example.app" + std::to_string(i), "App " + std::to_string(i), icon});
    }
    bench::writeBoundSettings(tree.path, "org.example.app");
    runStartUp(state, platform, platform.services(), apps);
}
BENCHMARK(StartUpToFirstFrameScriptedApps)
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// What a first frame shows: the 64 app buttons, the selector's first page.
std::vector<TextureRef> shownIcons(Scene& scene) {
    std::vector<TextureRef> shown;
    for (int k = 0; k < 64; ++k)
        if (auto* o = scene.find("Cylinder_" + std::to_string(k)))
            if (o->renderer()) shown.push_back(o->renderer()->material.mainTexture);
    for (int i = 0; i < 23; ++i)
        if (auto* o = scene.find("Cube (" + std::to_string(i) + ")"))
            if (o->renderer()) shown.push_back(o->renderer()->material.mainTexture);
    return shown;
}

// Arg: the number of installed apps.
void StartUpToFirstFrameDesktopApps(benchmark::State& state) {
    const int apps = int(state.range(0));
    TempTree tree;
    const bench::DesktopTree desktop = bench::writeDesktopTree(tree.path, apps);
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    platform.device.setPlatform(PlatformId::android);
    platform.storage.setDirectory(tree.path);
    bench::writeBoundSettings(tree.path, "org.example.app", ".desktop");
    XdgPackages packages({desktop.home, desktop.share}, bench::DesktopTree::theme);
    EmulatedAndroidBridge bridge(packages);
    XdgIconDecoder icons([&](const std::string& texture) {
        return std::optional(packages.generatedIcon(texture.substr(appIconPrefix.size())));
    });
    Services services = platform.services();
    services.bridgeIn = &bridge;
    services.imagesIn = &icons;
    runStartUp(state, platform, services, apps);

    // Then what the first frame shows, used as drawing it would, until every picture is in.
    Engine engine(testing::loadDefaultScene(platform.resources), services);
    engine.frame(1.0 / 60);
    const auto t0 = std::chrono::steady_clock::now();
    auto shown = shownIcons(engine.scene());
    for (auto& t : shown)
        if (t) t->image();
    while (std::any_of(shown.begin(), shown.end(), [](auto& t) { return t && t->pending(); })) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        engine.frame(1.0 / 60);
    }
    state.counters["shown_icons_in_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.counters["rss_MB_icons_in"] = bench::residentBytes() / 1e6;
}
BENCHMARK(StartUpToFirstFrameDesktopApps)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

void SaveData(benchmark::State& state) {
    const bool flush = state.range(0) != 0;
    TempTree tree;
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    FileStorage storage(tree.path, flush);
    Services services = platform.services();
    services.storageIn = &storage;
    Engine engine(testing::loadDefaultScene(platform.resources), services);
    engine.frame(1.0 / 60);
    CameraAnimator* c = CameraAnimator::getInstance();
    std::vector<double> micros;
    micros.reserve(100000);
    for (auto _ : state) {
        c->kilometers += 1;
        auto t0 = std::chrono::steady_clock::now();
        c->SaveData();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, size_t(q * micros.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}
BENCHMARK(SaveData)->Arg(0)->ArgName("flush")->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(SaveData)->Arg(1)->ArgName("flush")->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
}  // namespace cruscotto
