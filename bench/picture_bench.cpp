// A desktop icon file turned into the 128 px picture the catalogue shows: a 1024 x 1024 icon
// (the largest accepted) read and decoded straight down to 128, and a 20000 x 20000 one refused
// from its header; with the most memory each holds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "bench/bench_support.hpp"
#include "platform/xdg/xdg_icons.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// A launcher-like picture: a gradient with a lighter band, so it compresses as icons do.
std::string iconPng(int side) {
    std::vector<std::uint8_t> px(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &px[(size_t(y) * side + size_t(x)) * 4];
            const bool band = y > side / 3 && y < side * 2 / 3;
            p[0] = std::uint8_t(band ? 245 : 40 + 150 * x / side);
            p[1] = std::uint8_t(band ? 245 : 90 + 100 * y / side);
            p[2] = std::uint8_t(band ? 245 : 200);
            p[3] = 255;
        }
    return bench::encodePng(px, side, side, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8);
}

void IconFileToTheSizeShown(benchmark::State& state) {
    const int side = int(state.range(0));
    std::string dir = (fs::temp_directory_path() / "icon-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp");
    const std::string file = dir + "/icon.png";
    const std::string png = side > 1024 ? bench::sheetPng(side) : iconPng(side);
    std::ofstream(file, std::ios::binary) << png;
    bench::resetPeak();
    const double before = bench::residentBytes();
    bool shown = false;
    for (auto _ : state) {
        std::string error;
        auto bytes = XdgIcons::bytesOf(file);
        auto picture =
            bytes ? XdgIcons::picture(*bytes, {1024, 1024, 128, 128}, error) : std::nullopt;
        shown = picture.has_value();
        benchmark::DoNotOptimize(picture);
    }
    if (shown != (side <= 1024)) state.SkipWithError("the icon was not handled as its size says");
    state.counters["file_kb"] = double(png.size()) / 1024;
    state.counters["held_mb"] = (bench::peakBytes() - before) / (1 << 20);
    fs::remove_all(dir);
}
BENCHMARK(IconFileToTheSizeShown)
    ->ArgName("side")
    ->Arg(1024)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
