#include "engine/portable_math.hpp"

#include <cmath>

namespace cruscotto::portable {

namespace {

constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;

// atan on |t| <= 1/8 by its series, to t^23 (the next term is below 1e-22).
double atanSmall(double t) {
    const double t2 = t * t;
    double p = 1.0 / 23;
    for (int k = 21; k >= 3; k -= 2) p = 1.0 / k - t2 * p;
    return t - t * t2 * p;
}

// atan on [0, 1]: atan(a) = atan(c) + atan((a - c) / (1 + a c)) about the nearest quarter c.
double atanUnit(double a) {
    static constexpr double atanOfQuarters[] = {0, 0.24497866312686414, 0.4636476090008061,
                                                0.6435011087932844, 0.7853981633974483};
    const int k = int(a * 4 + 0.5);
    const double c = k * 0.25;
    return atanOfQuarters[k] + atanSmall((a - c) / (1 + a * c));
}

// sin and cos on |y| <= pi/4 by their series, to y^21 and y^20 (the next terms are below 1e-22):
// sin y = y (1 - y²/(2·3) (1 - y²/(4·5) (...))), cos y = 1 - y²/(1·2) (1 - y²/(3·4) (...)).
double sinSmall(double y) {
    const double y2 = y * y;
    double p = 1;
    for (int k = 21; k >= 3; k -= 2) p = 1 - y2 / (double(k) * (k - 1)) * p;
    return y * p;
}

double cosSmall(double y) {
    const double y2 = y * y;
    double p = 1;
    for (int k = 20; k >= 2; k -= 2) p = 1 - y2 / (double(k) * (k - 1)) * p;
    return p;
}

}  // namespace

double atan(double x) {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    const double r = a <= 1 ? atanUnit(a) : halfPi - atanUnit(1 / a);
    return std::copysign(r, x);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    double r;
    if (ay == 0) {
        r = std::signbit(x) ? pi : 0;
    } else if (std::isinf(ax) && std::isinf(ay)) {
        r = x > 0 ? pi / 4 : 3 * pi / 4;
    } else {
        r = ay <= ax ? atanUnit(ay / ax) : halfPi - atanUnit(ax / ay);
        if (std::signbit(x)) r = pi - r;
    }
    return std::copysign(r, y);
}

namespace {

// x = n pi/2 + y with |y| <= pi/4; pi/2 in two parts, the first of 33 bits, so that n times it
// is exact. The quadrant is n mod 4.
double reduce(double x, int& quadrant) {
    constexpr double halfPiHigh = 1.57079632673412561417e+00;
    constexpr double halfPiLow = 6.07710050650619224932e-11;
    const double n = std::nearbyint(x * (2 / pi));
    // n is whole; below 2^53 its integer is exact, and cheaper than fmod.
    if (std::fabs(n) < 9007199254740992.0)
        quadrant = int((static_cast<long long>(n) % 4 + 4) % 4);
    else
        quadrant = int(std::fmod(n, 4) + 4) % 4;
    return (x - n * halfPiHigh) - n * halfPiLow;
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const double y = reduce(x, q);
    const double v = q % 2 ? cosSmall(y) : sinSmall(y);
    return q >= 2 ? -v : v;
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const double y = reduce(x, q);
    const double v = q % 2 ? sinSmall(y) : cosSmall(y);
    return q == 1 || q == 2 ? -v : v;
}

void sinCos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = x - x;
        return;
    }
    int q = 0;
    const double y = reduce(x, q);
    const double a = sinSmall(y), b = cosSmall(y);
    const double vs = q % 2 ? b : a, vc = q % 2 ? a : b;
    s = q >= 2 ? -vs : vs;
    c = q == 1 || q == 2 ? -vc : vc;
}

double tan(double x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const double y = reduce(x, q);
    const double s = sinSmall(y), c = cosSmall(y);
    return q % 2 ? -c / s : s / c;
}

}  // namespace cruscotto::portable
