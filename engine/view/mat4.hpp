#pragma once
// 4x4 matrices for drawing and picking: column-major, as OpenGL takes them. View space has x to
// the right of the screen, y up the screen and z into it.
#include "engine/math.hpp"

namespace cruscotto {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }

    static Mat4 translation(Vec3 t);
    static Mat4 rotation(Quat q);
    static Mat4 scaling(Vec3 s);
    // translation * rotation * scaling
    static Mat4 trs(Vec3 t, Quat q, Vec3 s);
    // Looking from eye toward target with up toward the top of the screen, in the scene's
    // right-handed frame (right = forward x up).
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up);
    // Vertical field of view in degrees; view-space +z forward maps to depth -1..1.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    // Pixels (origin bottom left) to clip space.
    static Mat4 ortho(float width, float height);
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec3 transformPoint(const Mat4& m, Vec3 p);  // with the divide by w
Vec3 transformDirection(const Mat4& m, Vec3 d);
// None of the scene's transforms is singular unless a scale is 0; then this gives identity.
Mat4 inverse(const Mat4& m);
// The determinant of the upper-left 3x3 (rotation and scale): negative when m mirrors.
float linearDeterminant(const Mat4& m);

float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
Vec3 normalize(Vec3 v);
float length(Vec3 v);

}  // namespace cruscotto
