#pragma once
// What several benchmarks share: this process's memory as Linux counts it, and pictures made
// to measure with.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <spng.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/png_writer.hpp"

extern char** environ;

namespace cruscotto::bench {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline double statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024;
    return 0;
}
inline double residentBytes() { return statusBytes("VmRSS"); }
// The most resident memory since the last resetPeak().
inline double peakBytes() { return statusBytes("VmHWM"); }
// Gives freed memory back first, so that what a measure allocates shows as new pages.
inline void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The machine's load over the last minute, to set beside a figure measured on a shared machine.
inline double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// Seconds of the steady clock from the start of a process (looked up in PATH, its output
// dropped) to its end; negative when it could not start or failed.
inline double processSeconds(const std::vector<std::string>& argv) {
    std::vector<char*> av;
    for (const std::string& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, av[0], &actions, nullptr, av.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A folder for what the benchmarks make once and use again (large files and trees), on the
// disk the benchmark runs from: a memory file system would measure something else.
inline std::string dataFolder(const std::string& name) {
    const auto dir = std::filesystem::current_path() / "bench-data" / name;
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The tests' PNG encoder, as the text an HTTP reply or a file carries.
inline std::string encodePng(const std::vector<std::uint8_t>& pixels, int width, int height,
                             int colorType, int bitDepth) {
    const auto bytes =
        testing::encodePng(pixels, width, height, bitDepth, spng_color_type(colorType));
    return std::string(bytes.begin(), bytes.end());
}

// Streets on a ground colour: runs of flat colour, as map pictures compress.
inline std::string mapPng(int side) {
    std::vector<std::uint8_t> px(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool street = x % 64 < 6 || y % 48 < 5 || (x + y) % 97 < 3;
            std::uint8_t* p = &px[(size_t(y) * side + size_t(x)) * 4];
            p[0] = street ? 255 : 236, p[1] = street ? 255 : 232, p[2] = street ? 255 : 222,
            p[3] = 255;
        }
    return encodePng(px, side, side, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8);
}

// One bit of grey per pixel: a huge picture in a small file.
inline std::string sheetPng(int side) {
    std::vector<std::uint8_t> rows(size_t(side + 7) / 8 * size_t(side), 0);
    return encodePng(rows, side, side, SPNG_COLOR_TYPE_GRAYSCALE, 1);
}

}  // namespace cruscotto::bench
