#pragma once
// Trigonometry that gives the same bits on every processor. The maths library does not: its
// tanf, atanf and atan2f differ between x86-64 and arm64 in the last bit, and x86-64 picks fused
// multiply-add variants of its double functions by processor. These use only the four basic
// operations and the square root (correctly rounded everywhere, with contraction off), accurate
// to a few units in the last place of a double, so a float result is the float nearest.
namespace cruscotto::portable {

double atan(double x);
double atan2(double y, double x);
// For |x| up to about 1e6 radians; beyond, the reduction loses digits.
double sin(double x);
double cos(double x);
// sin(x) and cos(x), the same bits, for the price of about one.
void sinCos(double x, double& s, double& c);
double tan(double x);

inline float atan(float x) { return float(atan(double(x))); }
inline float atan2(float y, float x) { return float(atan2(double(y), double(x))); }
inline float tan(float x) { return float(tan(double(x))); }

}  // namespace cruscotto::portable
