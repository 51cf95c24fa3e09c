#pragma once
// Vectors, colours and rotations of the scene. Angles are single-precision degrees.

namespace cruscotto {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);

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

Quat operator*(Quat a, Quat b);
Vec3 rotate(Quat q, Vec3 v);
Quat conjugate(Quat q);

// Euler angles in degrees, applied Z, then X, then Y about the parent's axes: q = qY * qX * qZ.
Quat quatFromEuler(Vec3 degrees);
// The inverse of quatFromEuler, each angle in [0, 360). In the gimbal lock (x at 90 or 270) z is 0.
Vec3 eulerFromQuat(Quat q);
// Wraps a single-precision angle into [0, 360).
float wrap360(float degrees);

}  // namespace cruscotto
