#pragma once
// Vectors, colours and rotations of the scene. Angles are single-precision degrees.

namespace cruscotto {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Inline: GCC passes these small structures by value through the stack at a call, which costs
// more than the arithmetic.
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// RGBA, each channel 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
}  // namespace colors

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    friend bool operator==(const Quat&, const Quat&) = default;
};

inline Quat operator*(Quat a, Quat b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
inline Quat conjugate(Quat q) { return {q.w, -q.x, -q.y, -q.z}; }
Vec3 rotate(Quat q, Vec3 v);

// Euler angles in degrees, applied Z, then X, then Y about the parent's axes: q = qY * qX * qZ.
Quat quatFromEuler(Vec3 degrees);
// One of those three turns: quatFromEuler(d) is eulerTurn(y, d.y) * eulerTurn(x, d.x) *
// eulerTurn(z, d.z), bit for bit.
enum class EulerAxis { x, y, z };
Quat eulerTurn(EulerAxis axis, float degrees);
// The inverse of quatFromEuler, each angle in [0, 360). In the gimbal lock (x at 90 or 270) z is 0.
Vec3 eulerFromQuat(Quat q);
// Wraps a single-precision angle into [0, 360).
float wrap360(float degrees);

}  // namespace cruscotto
