// The cache folder's start-up scan of 200,000 entries (their folders walked, each entry's header
// read, the order of use built), and the memory its index keeps, beside the floor: a bare walk of
// the same tree with nftw that only looks at each file. Made once in bench-data/.
#include <benchmark/benchmark.h>
#include <ftw.h>

#include <chrono>

#include "bench/bench_support.hpp"
#include "bench/cache_tree.hpp"
#include "platform/files/cache_folder.hpp"

namespace cruscotto {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int entries = 200000;

long walked = 0;

int count(const char*, const struct stat*, int kind, struct FTW*) {
    if (kind == FTW_F) ++walked;
    return 0;
}

void CacheScanOf200000Entries(benchmark::State& state) {
    const std::string root = bench::cacheTree(entries);
    std::vector<double> scan, walk, added;
    long found = 0;
    for (auto _ : state) {
        walked = 0;
        auto t0 = Clock::now();
        nftw(root.c_str(), count, 64, FTW_PHYS);
        walk.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        bench::resetPeak();
        const double before = bench::residentBytes();
        t0 = Clock::now();
        {
            CacheFolder cache(root, 4000LL << 20, false);
            benchmark::DoNotOptimize(cache.bytesUsed());
            scan.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            added.push_back(bench::residentBytes() - before);
            found = long(cache.keysUnder("").size());
        }
    }
    if (found != entries || walked != entries)
        return state.SkipWithError("the scan did not find every entry");
    state.counters["scan_ms"] = bench::median(scan) * 1000;
    state.counters["bare_walk_ms"] = bench::median(walk) * 1000;
    state.counters["ratio_to_walk"] = bench::median(scan) / bench::median(walk);
    state.counters["index_MB"] = bench::median(added) / 1e6;
    state.counters["load_1min"] = bench::loadAverage();
}
BENCHMARK(CacheScanOf200000Entries)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
