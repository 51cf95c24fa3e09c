// The default dashboard drawn at 1280x720 (and 640x360) with the software renderer (Mesa llvmpipe
// through SDL's offscreen driver): frames per second, and each frame split into the engine's update
// and the draw (glFinish included, so the time is the rasteriser's, not the queue's).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "platform/gl/gl_renderer.hpp"

namespace cruscotto {
namespace {

void DefaultSceneDrawn(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    namespace fs = std::filesystem;
    fs::path data =
        fs::temp_directory_path() / ("cruscotto-render-bench-" + std::to_string(::getpid()));
    Config config;
    config.paths.assets = CRUSCOTTO_ASSETS_DIR;
    config.paths.data = data.string();
    config.window.width = int(state.range(0));
    config.window.height = int(state.range(1));
    // Nothing leaves the machine: every service on a port where nobody listens.
    for (std::string* url :
         {&config.app.weatherIpEchoUrl, &config.app.weatherGeolocationUrl,
          &config.app.weatherServiceUrl, &config.app.weatherIconUrl, &config.app.mapServiceUrl})
        *url = "http://127.0.0.1:9";
    config.app.location.source = LocationConfig::Source::fixed;
    std::ostringstream log;
    DesktopRuntime runtime(config, DesktopOptions{}, log);
    for (int i = 0; i < 60; ++i) runtime.step(1.0 / 60);

    using Clock = std::chrono::steady_clock;
    double update = 0, draw = 0;
    View view = runtime.view();
    for (auto _ : state) {
        auto t0 = Clock::now();
        runtime.engine().frame(1.0 / 60);
        auto t1 = Clock::now();
        runtime.renderer().draw(runtime.engine().scene(), view);
        glFinish();
        auto t2 = Clock::now();
        update += std::chrono::duration<double>(t1 - t0).count();
        draw += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["fps"] = n / (update + draw);
    state.counters["update_us"] = update / n * 1e6;
    state.counters["draw_ms"] = draw / n * 1e3;
    state.counters["draw_calls"] = runtime.renderer().stats().drawCalls;
    state.counters["objects"] = runtime.renderer().stats().objects;
    state.counters["uploads"] = runtime.renderer().stats().textureUploads;
    state.counters["glyphs"] = runtime.renderer().stats().glyphs;
    state.counters["vertices"] = runtime.renderer().stats().vertices;
    state.SetLabel(runtime.renderer().glVersion());
    std::error_code ec;
    fs::remove_all(data, ec);
}
// 1280x720 is the figure that counts; the smaller size shows how much of it is per pixel.
BENCHMARK(DefaultSceneDrawn)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace
}  // namespace cruscotto
