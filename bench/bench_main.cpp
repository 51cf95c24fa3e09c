// The one main of the benchmark executable; every bench/*.cpp adds its benchmarks to it.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
