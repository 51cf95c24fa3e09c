#include "engine/portable_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace cruscotto {
namespace {

// Units in the last place of a double between a result and the maths library's.
double ulps(double got, double want) {
    if (got == want) return 0;
    const double step = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
    return std::fabs(got - want) / step;
}

struct Sweep {
    const char* name;
    double lo, hi;
    std::function<double(double)> ours, library;
};

// Within a few units of the library's double everywhere the dashboard calls them, so that a
// float made from them is the float nearest to the true value.
TEST(PortableMath, AsCloseAsTheMathsLibraryOverTheRangesInUse) {
    const Sweep sweeps[] = {
        {"sin", -2000, 2000, [](double x) { return portable::sin(x); },
         [](double x) { return std::sin(x); }},
        {"cos", -2000, 2000, [](double x) { return portable::cos(x); },
         [](double x) { return std::cos(x); }},
        {"tan", -20, 20, [](double x) { return portable::tan(x); },
         [](double x) { return std::tan(x); }},
        {"atan", -1e4, 1e4, [](double x) { return portable::atan(x); },
         [](double x) { return std::atan(x); }},
        {"atan near 0", -1e-3, 1e-3, [](double x) { return portable::atan(x); },
         [](double x) { return std::atan(x); }},
        // Every direction, from the small differences of two fixes to whole turns.
        {"atan2", -7, 7,
         [](double a) { return portable::atan2(std::sin(a) * 1e-4, std::cos(a * 1.7)); },
         [](double a) { return std::atan2(std::sin(a) * 1e-4, std::cos(a * 1.7)); }},
    };
    for (const Sweep& s : sweeps) {
        double worst = 0, at = 0;
        for (int i = 0; i <= 400000; ++i) {
            const double x = s.lo + (s.hi - s.lo) * i / 400000;
            const double u = ulps(s.ours(x), s.library(x));
            if (u > worst) worst = u, at = x;
        }
        EXPECT_LE(worst, 4) << s.name << " at " << at;
    }
}

TEST(PortableMath, FloatsAreTheNearestToTheDoubleResult) {
    int differing = 0;
    for (int i = 0; i <= 200000; ++i) {
        const float x = -3.2f + 6.4f * float(i) / 200000;
        differing += portable::atan2(x, 0.7f) != float(std::atan2(double(x), double(0.7f)));
        differing += portable::atan(x * 5) != float(std::atan(double(x * 5)));
        differing += portable::tan(x * 0.45f) != float(std::tan(double(x * 0.45f)));
    }
    EXPECT_EQ(differing, 0);
}

// sinCos stands in for the two calls, so it must give their bits: across quadrants, at the
// signed zeros, where the quadrant's integer is no longer exact, and off the finite numbers.
TEST(PortableMath, SinCosGivesTheBitsOfSinAndCos) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {0.0,
                              -0.0,
                              1e-300,
                              -1e-300,
                              0.7853981633974483,
                              -2.356194490192345,
                              1e6,
                              -1e6,
                              1e17,
                              -3e18,
                              1.7e308,
                              std::nan(""),
                              inf,
                              -inf};
    for (int i = 0; i <= 20000; ++i) xs.push_back(-40 + 80.0 * i / 20000);
    for (double x : xs) {
        double s = 7, c = 7;
        portable::sinCos(x, s, c);
        const double ws = portable::sin(x), wc = portable::cos(x);
        EXPECT_EQ(std::memcmp(&s, &ws, sizeof s), 0) << "sin of " << x << ": " << s << " " << ws;
        EXPECT_EQ(std::memcmp(&c, &wc, sizeof c), 0) << "cos of " << x << ": " << c << " " << wc;
    }
}

TEST(PortableMath, QuadrantsSignsAndEdges) {
    const double pi = 3.141592653589793, inf = std::numeric_limits<double>::infinity();
    struct Case {
        double y, x, want;
    } cases[] = {
        {0.0, 1, 0},         {-0.0, 1, -0.0},
        {0.0, -1, pi},       {-0.0, -1, -pi},
        {0.0, -0.0, pi},     {1, 0, pi / 2},
        {-1, 0, -pi / 2},    {1, 1, pi / 4},
        {1, -1, 3 * pi / 4}, {-1, -1, -3 * pi / 4},
        {inf, 5, pi / 2},    {3, -inf, pi},
        {inf, inf, pi / 4},  {-inf, -inf, -3 * pi / 4},
    };
    for (const Case& c : cases) {
        const double got = portable::atan2(c.y, c.x);
        EXPECT_LE(ulps(got, c.want), 1) << c.y << ", " << c.x << " gave " << got;
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.y << ", " << c.x;
    }
    EXPECT_TRUE(std::isnan(portable::atan2(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(portable::tan(inf)));
    EXPECT_TRUE(std::isnan(portable::sin(-inf)));
    EXPECT_EQ(portable::atan(inf), pi / 2);
    EXPECT_EQ(portable::sin(0.0), 0.0);
    EXPECT_EQ(portable::cos(0.0), 1.0);
    // A camera's quarter turn, where tan's numerator and denominator swap places.
    EXPECT_GT(portable::tan(pi / 2 - 1e-9), 1e8);
    EXPECT_LT(portable::tan(pi / 2 + 1e-9), -1e8);
}

}  // namespace
}  // namespace cruscotto
