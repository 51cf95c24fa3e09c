/*
 * Turns Euler angles into quaternions and back, and rotates vectors. Sines and arctangents come
 * from portable_math, so they do not depend on the maths library.
 */
#include "engine/math.hpp"

#include <cmath>

#include "engine/portable_math.hpp"

namespace cruscotto {

namespace {
constexpr double degToRad = 3.14159265358979323846 / 180.0;
constexpr double radToDeg = 180.0 / 3.14159265358979323846;

Quat axisAngle(double ax, double ay, double az, double degrees) {
    // A quaternion holds half the angle: 90 degrees about y gives w and y of about 0.7071.
    double half = degrees * degToRad * 0.5;
    double s, c;
    portable::sinCos(half, s, c);
    return {float(c), float(ax * s), float(ay * s), float(az * s)};
}
}  // namespace

// Expects a unit quaternion, since only then is the conjugate its inverse; another length would
// scale the vector.
Vec3 rotate(Quat q, Vec3 v) {
    Quat p{0, v.x, v.y, v.z};
    Quat r = q * p * conjugate(q);
    return {r.x, r.y, r.z};
}

Quat eulerTurn(EulerAxis axis, float degrees) {
    return axisAngle(axis == EulerAxis::x, axis == EulerAxis::y, axis == EulerAxis::z, degrees);
}

Quat quatFromEuler(Vec3 d) {
    return eulerTurn(EulerAxis::y, d.y) * eulerTurn(EulerAxis::x, d.x) *
           eulerTurn(EulerAxis::z, d.z);
}

float wrap360(float degrees) {
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below; 725 becomes 5.
    float v = std::fmod(degrees, 360.0f);
    if (v < 0) v += 360.0f;
    // A tiny negative value plus 360 rounds to 360 in single precision.
    if (v >= 360.0f) v -= 360.0f;
    return v;
}

Vec3 eulerFromQuat(Quat qf) {
    double w = qf.w, x = qf.x, y = qf.y, z = qf.z;
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    // An all-zero quaternion skips the division and reads as no rotation.
    if (n > 0) w /= n, x /= n, y /= n, z /= n;
    // Rotation matrix entries of R = Ry * Rx * Rz.
    double m01 = 2 * (x * y - w * z);
    double m02 = 2 * (x * z + w * y);
    double m10 = 2 * (x * y + w * z);
    double m11 = 1 - 2 * (x * x + z * z);
    double m12 = 2 * (y * z - w * x);
    double m20 = 2 * (x * z - w * y);
    double m22 = 1 - 2 * (x * x + y * y);
    double m00 = 1 - 2 * (y * y + z * z);
    // atan2 keeps the pitch well conditioned near +-90, where asin would lose digits.
    double cx = std::sqrt(m02 * m02 + m22 * m22);
    double ex = portable::atan2(-m12, cx);
    double ey, ez;
    if (cx > 1e-6) {
        ey = portable::atan2(m02, m22);
        ez = portable::atan2(m10, m11);
    } else {
        // Here y and z turn about the same axis, so y takes both: angles (90, 30, 10) read back as
        // about (90, 20, 0).
        ez = 0;
        ey = portable::atan2(-m20, m00);
        (void)m01;
    }
    return {wrap360(float(ex * radToDeg)), wrap360(float(ey * radToDeg)),
            wrap360(float(ez * radToDeg))};
}

}  // namespace cruscotto
