// The automatic night look's cost: a frame of the default dashboard with it on while the car
// moves (the fix read every frame, the sun looked at each minute), the sun's altitude alone, and
// the search for the next dusk or dawn a press makes, at its worst deep in a polar season.
#include <benchmark/benchmark.h>

#include "core/solar_times.hpp"
#include "engine/engine.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/app/default_scene.hpp"

namespace cruscotto {
namespace {

void DefaultSceneFrameAutoNight(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    platform.config.look.nightMode = LookConfig::NightMode::automatic;
    platform.clock.set(2024, 6, 21, 21, 0, 0, 7200);
    platform.location.currentStatus = LocationStatus::running;
    platform.location.reading = {41.9f, 12.5f, 0, 5, 0};
    Engine engine(testing::loadDefaultScene(platform.resources), platform.services());
    for (int i = 0; i < 120; ++i) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
    }
    platform.events.clear();
    int i = 0;
    for (auto _ : state) {
        // 20 m a second north, under the tenth of a degree that would rewrite the kept position.
        platform.location.reading.latitude = 41.9f + float(i++ % 3000) * 0.000003f;
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
}
BENCHMARK(DefaultSceneFrameAutoNight)->Unit(benchmark::kMicrosecond);

void SunElevation(benchmark::State& state) {
    double t = 1719001800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun::elevation(t, 41.9, 12.5));
        t += 60;
    }
}
BENCHMARK(SunElevation)->Unit(benchmark::kNanosecond);

// Rome at night (the next dawn is hours away); Longyearbyen in December (weeks); the North Pole
// at midsummer (none within the 370 days looked at).
void NextCrossing(benchmark::State& state) {
    struct Place {
        double t, lat, lon;
    };
    const Place places[] = {
        {1719001800, 41.9, 12.5}, {1734782400, 78.22, 15.65}, {1718971200, 90, 0}};
    const Place& p = places[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(sun::nextCrossing(p.t, p.lat, p.lon, sun::civilTwilight));
}
BENCHMARK(NextCrossing)->Arg(0)->Arg(1)->Arg(2)->ArgName("place")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cruscotto
