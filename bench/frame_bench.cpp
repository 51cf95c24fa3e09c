// One frame of the default dashboard, headless, with every component the scene carries; and
// the same easing arithmetic done by a plain loop over as many objects, for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/engine.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/default_scene.hpp"

namespace cruscotto {
namespace {

void DefaultSceneFrame(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    Engine engine(testing::loadDefaultScene(platform.resources), platform.services());
    // Past start-up and the first-frame restore, into the steady state of a running dashboard.
    for (int i = 0; i < 120; ++i) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
    }
    size_t components = 0;
    for (auto* o : engine.scene().objects()) components += o->components().size();
    platform.events.clear();
    for (auto _ : state) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    state.counters["components"] = double(components);
    state.counters["objects"] = double(engine.scene().objects().size());
}
BENCHMARK(DefaultSceneFrame)->Unit(benchmark::kMicrosecond);

// The carousel's easing step done by a plain loop, once per component of the default scene.
void PlainEasingLoop(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    auto scene = testing::loadDefaultScene(platform.resources);
    size_t components = 0;
    for (auto* o : scene->objects()) components += o->components().size();
    std::vector<float> angle(components, 10.0f), target(components, 315.0f);
    for (auto _ : state) {
        for (size_t i = 0; i < components; ++i) {
            float s = std::fabs(target[i] - angle[i]) * 0.1f;
            float a = angle[i] - s;
            if (a < 0) a += 360.0f;
            if (a >= 360.0f) a -= 360.0f;
            angle[i] = a;
        }
        benchmark::DoNotOptimize(angle.data());
        benchmark::ClobberMemory();
    }
    state.counters["components"] = double(components);
}
BENCHMARK(PlainEasingLoop)->Unit(benchmark::kMicrosecond);

void DefaultSceneLoad(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    for (auto _ : state) benchmark::DoNotOptimize(testing::loadDefaultScene(platform.resources));
}
BENCHMARK(DefaultSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
