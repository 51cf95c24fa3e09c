// Start-up to the first frame of the default dashboard with 200 installed apps carrying 192 px
// PNG icons (scripted package manager, and the desktop backend over real entries), and the
// latency of one settings save with and without the flush to the device.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/camera_animator.hpp"
#include "core/settings_file.hpp"
#include "engine/engine.hpp"
#include "engine/number_format.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/xdg/xdg_packages.hpp"
#include "tests/support/default_scene.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

constexpr int appCount = 200;

// On the disk the data directory would live on, not a memory file system.
struct TempTree : TempDir {
    TempTree() : TempDir("launcher-bench", fs::current_path().string()) {}
};

// A 192 px icon drawn like a launcher icon: a round tile with a vertical gradient, a lighter
// glyph bar across it and antialiased transparent corners, in a colour of its own.
void writeIcon(const std::string& file, int seed) {
    const int side = 192;
    std::vector<std::uint8_t> px(size_t(side) * side * 4);
    const int r0 = (seed * 53) & 0xff, g0 = (seed * 97 + 80) & 0xff, b0 = (seed * 31 + 160) & 0xff;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &px[(size_t(y) * side + size_t(x)) * 4];
            const double dx = x - 95.5, dy = y - 95.5;
            const double edge = 88.0 - std::sqrt(dx * dx + dy * dy);
            const double alpha = std::clamp(edge + 0.5, 0.0, 1.0);
            const bool glyph = y > 70 && y < 122 && x > 40 && x < 152 && ((x / 12) % 3 != 2);
            const double shade = 0.75 + 0.25 * double(side - y) / side;
            p[0] = std::uint8_t(glyph ? 245 : r0 * shade);
            p[1] = std::uint8_t(glyph ? 245 : g0 * shade);
            p[2] = std::uint8_t(glyph ? 245 : b0 * shade);
            p[3] = std::uint8_t(alpha * 255);
        }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = ihdr.height = side;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    int err = spng_encode_image(ctx, px.data(), px.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &size, &err);
    spng_ctx_free(ctx);
    std::ofstream(file, std::ios::binary)
        .write(static_cast<const char*>(buf), std::streamsize(size));
    free(buf);
}

// A settings file binding the first buttons, so start-up also restores and writes back.
void writeSettings(const std::string& dir, const std::string& packagePrefix) {
    SettingsRecord stored;
    stored.nextAngle = 90;
    for (size_t k = 0; k < SettingsRecord::packageCount; ++k)
        stored.packages[k] = packagePrefix + numbers::integer(std::int64_t(k * 3));
    stored.widgetGearIndex = 2;
    stored.LogoGearAngle = 45;
    stored.kilometers = 12345;
    std::ofstream out(SettingsFile::pathIn(dir));
    for (const std::string& line : stored.toLines()) out << line << "\n";
}

void runStartUp(benchmark::State& state, HeadlessPlatform& platform, int apps) {
    for (auto _ : state) {
        Engine engine(testing::loadDefaultScene(platform.resources), platform.services());
        engine.frame(1.0 / 60);
        auto* c = CameraAnimator::getInstance();
        if (!c || c->installedAppCount != apps || !c->solouna)
            state.SkipWithError("start-up did not build the catalogue and restore");
        benchmark::DoNotOptimize(c);
        platform.events.clear();
    }
}

// Arg: the number of installed apps (0 shows what the scene alone costs).
void StartUpToFirstFrameScriptedApps(benchmark::State& state) {
    const int apps = int(state.range(0));
    TempTree tree;
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    platform.device.setPlatform(PlatformId::android);
    platform.storage.setDirectory(tree.path);
    for (int i = 0; i < apps; ++i) {
        std::string icon = tree.path + "/icon" + std::to_string(i) + ".png";
        writeIcon(icon, i);
        platform.packages.apps.push_back(
            {"org.example.app" + std::to_string(i), "App " + std::to_string(i), icon});
    }
    writeSettings(tree.path, "org.example.app");
    runStartUp(state, platform, apps);
}
BENCHMARK(StartUpToFirstFrameScriptedApps)
    ->Arg(0)
    ->Arg(appCount)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

void StartUpToFirstFrameDesktopApps(benchmark::State& state) {
    TempTree tree;
    const std::string share = tree.path + "/share";
    fs::create_directories(share + "/applications");
    fs::create_directories(share + "/icons/hicolor/192x192/apps");
    std::ofstream(share + "/icons/hicolor/index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=192x192/apps\n[192x192/apps]\nSize=192\n"
           "Type=Fixed\n";
    for (int i = 0; i < appCount; ++i) {
        const std::string id = "org.example.app" + std::to_string(i);
        writeIcon(share + "/icons/hicolor/192x192/apps/" + id + ".png", i);
        std::ofstream(share + "/applications/" + id + ".desktop")
            << "[Desktop Entry]\nType=Application\nName=App " << i << "\nIcon=" << id
            << "\nExec=true\n";
    }
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    platform.device.setPlatform(PlatformId::android);
    platform.storage.setDirectory(tree.path);
    writeSettings(tree.path, "org.example.app");
    XdgPackages packages({share}, "hicolor");
    EmulatedAndroidBridge bridge(packages);
    Services services = platform.services();
    services.bridgeIn = &bridge;
    for (auto _ : state) {
        Engine engine(testing::loadDefaultScene(platform.resources), services);
        engine.frame(1.0 / 60);
        auto* c = CameraAnimator::getInstance();
        if (!c || c->installedAppCount != appCount || !c->solouna)
            state.SkipWithError("start-up did not build the catalogue and restore");
        platform.events.clear();
    }
}
BENCHMARK(StartUpToFirstFrameDesktopApps)->Unit(benchmark::kMillisecond)->MinTime(2);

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
