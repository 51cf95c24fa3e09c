// The headless runner over long runs: up to two million frames of one second on the default scene,
// a page step every other frame, every event printed (into a stream that drops it); the
// resident memory the run adds.
#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>

#include "app/headless_runner.hpp"
#include "bench/bench_support.hpp"

namespace cruscotto {
namespace {

// Counts what it is given and keeps nothing.
class Drain final : public std::streambuf {
public:
    long long bytes = 0;

protected:
    int_type overflow(int_type c) override {
        ++bytes;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += n;
        return n;
    }
};

void HeadlessRunnerLongRun(benchmark::State& state) {
    const int steps = int(state.range(0));
    for (auto _ : state) {
        Drain drain;
        std::ostream out(&drain);
        HeadlessOptions options;
        options.assetsDir = CRUSCOTTO_ASSETS_DIR;
        options.scenePath = options.assetsDir + "/scenes/dashboard.json";
        HeadlessRunner runner(options, out);
        runner.line("dt 1");
        runner.line("frame");
        const double before = bench::residentBytes();
        for (int i = 0; i < steps; ++i) {
            runner.line("press ForwardButton");
            runner.line("frame");
            runner.line("release");
            runner.line("frame");
        }
        state.counters["added_mb"] = (bench::residentBytes() - before) / (1 << 20);
        state.counters["printed_mb"] = double(drain.bytes) / (1 << 20);
    }
    state.counters["frames"] = 2.0 * steps;
}
BENCHMARK(HeadlessRunnerLongRun)
    ->ArgName("steps")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
