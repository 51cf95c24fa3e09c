// The answers of the maths library and of engine/portable_math to the calls the dashboard makes,
// over the ranges it makes them in: one digest per function, or every answer of one function
// with --dump NAME. Built for each architecture and compared. The library's may differ (its
// float functions between architectures, its double ones on x86-64 by processor, which it picks
// fused multiply-add variants for); the portable ones must not.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/portable_math.hpp"

namespace {

struct Inputs {
    std::uint64_t state = 0x243F6A8885A308D3ull;
    double next(double lo, double hi) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const double u = double((state * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
        return lo + (hi - lo) * u;
    }
};

template <class T>
std::uint64_t bits(T v) {
    if constexpr (sizeof(T) == 4) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    } else {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
}

struct Table {
    const char* dump = nullptr;
    void run(const char* name, double lo, double hi,
             const std::function<std::uint64_t(double)>& f) {
        Inputs in;
        std::uint64_t digest = 1469598103934665603ull;
        const bool all = dump && std::strcmp(dump, name) == 0;
        const int count = 200000;
        for (int i = 0; i < count; ++i) {
            // Half on an even grid (whole degrees, round values), half anywhere in the range.
            const double x = i % 2 ? in.next(lo, hi) : lo + (hi - lo) * (i / 2) / (count / 2);
            const std::uint64_t r = f(x);
            digest = (digest ^ r) * 1099511628211ull;
            if (all) std::printf("%.17g %016" PRIx64 "\n", x, r);
        }
        if (!dump) std::printf("%s %d %016" PRIx64 "\n", name, count, digest);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Table t;
    if (argc == 3 && std::string(argv[1]) == "--dump") t.dump = argv[2];
    const double toRad = 3.14159265358979323846 / 180;
    t.run("sinf", -1080, 1080, [&](double d) { return bits(std::sin(float(d) * float(toRad))); });
    t.run("cosf", -1080, 1080, [&](double d) { return bits(std::cos(float(d) * float(toRad))); });
    t.run("tanf", -85, 85, [&](double d) { return bits(std::tan(float(d) * float(toRad))); });
    t.run("atanf", -50, 50, [](double v) { return bits(std::atan(float(v))); });
    t.run("atan2f", -3.2, 3.2, [](double v) {
        return bits(std::atan2(float(std::sin(v * 7) * 1e-3), float(std::cos(v * 3) * 1e-3)));
    });
    t.run("sin", -1080, 1080, [&](double d) { return bits(std::sin(d * toRad)); });
    t.run("cos", -1080, 1080, [&](double d) { return bits(std::cos(d * toRad)); });
    t.run("tan", -85, 85, [&](double d) { return bits(std::tan(d * toRad)); });
    t.run("atan2", -3.2, 3.2,
          [](double v) { return bits(std::atan2(std::sin(v * 5) * 0.3, std::cos(v * 2))); });
    t.run("asin", -1, 1, [](double v) { return bits(std::asin(v)); });
    t.run("acos", -1, 1, [](double v) { return bits(std::acos(v)); });
    t.run("hypot", -2e7, 2e7, [](double v) { return bits(std::hypot(v, v * 0.37 + 11)); });
    t.run("log", 1e-6, 1e6, [](double v) { return bits(std::log(v)); });
    t.run("log2", 1e-6, 1e6, [](double v) { return bits(std::log2(v)); });
    // Haversine terms: half-angle sines of small steps, the root and the arc.
    t.run("haversine", 1e-7, 2e-3, [&](double d) {
        const double a = std::pow(std::sin(d / 2), 2) + std::cos(45.46 * toRad) *
                                                            std::cos(45.46 * toRad + d) *
                                                            std::pow(std::sin(d * 0.7 / 2), 2);
        return bits(2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)));
    });
    using namespace cruscotto;
    t.run("portable-tanf", -85, 85,
          [&](double d) { return bits(portable::tan(float(d) * float(toRad))); });
    t.run("portable-atanf", -50, 50, [](double v) { return bits(portable::atan(float(v))); });
    t.run("portable-atan2f", -3.2, 3.2, [](double v) {
        return bits(portable::atan2(float(portable::sin(v * 7) * 1e-3),
                                    float(portable::cos(v * 3) * 1e-3)));
    });
    t.run("portable-sin", -1080, 1080, [&](double d) { return bits(portable::sin(d * toRad)); });
    t.run("portable-cos", -1080, 1080, [&](double d) { return bits(portable::cos(d * toRad)); });
    t.run("portable-atan2", -3.2, 3.2, [](double v) {
        return bits(portable::atan2(portable::sin(v * 5) * 0.3, portable::cos(v * 2)));
    });
    return 0;
}
