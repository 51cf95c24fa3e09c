/*
 * The constructor works out the matrices, the dashboard's frame and the control scale once; ray,
 * project and placeControl only read them.
 */
#include "engine/view/view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/portable_math.hpp"

namespace cruscotto {

// Sizes below 1 become 1, so the aspect never divides by zero.
View::View(const Camera& camera, int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), eye_(camera.position) {
    float aspect = float(width_) / float(height_);
    fovY_ = camera.fovY;
    // The visible width goes with tan(fovY / 2) * aspect, so the tangent is scaled, not the angle:
    // 30 degrees at 1024x768 becomes about 39.3.
    if (aspect < camera.referenceAspect) {
        float half =
            portable::tan(camera.fovY * 3.14159265f / 360.0f) * camera.referenceAspect / aspect;
        fovY_ = portable::atan(half) * 360.0f / 3.14159265f;
    }
    view_ = Mat4::lookAt(camera.position, camera.target, camera.up);
    projection_ = Mat4::perspective(fovY_, aspect, camera.nearZ, camera.farZ);
    viewProjection_ = projection_ * view_;
    inverseViewProjection_ = inverse(viewProjection_);
    const float w = float(width_), h = float(height_);
    // At 16:9, 1024x768 gives a 1024x576 frame from y = 96 and a control scale of 0.8.
    if (aspect >= camera.referenceAspect)
        frame_ = {(w - h * camera.referenceAspect) / 2, 0, h * camera.referenceAspect, h};
    else
        frame_ = {0, (h - w / camera.referenceAspect) / 2, w, w / camera.referenceAspect};
    controlScale_ = frame_.width / referenceWidth;
}

Ray View::ray(float x, float y) const {
    // Depths -1 and 1 unproject to the near and far planes, so the ray starts on the near plane,
    // not at the eye.
    float nx = 2 * x / float(width_) - 1, ny = 2 * y / float(height_) - 1;
    Vec3 nearPoint = transformPoint(inverseViewProjection_, {nx, ny, -1});
    Vec3 farPoint = transformPoint(inverseViewProjection_, {nx, ny, 1});
    return {nearPoint, normalize(farPoint - nearPoint)};
}

Vec3 View::project(Vec3 world) const {
    Vec3 ndc = transformPoint(viewProjection_, world);
    // The divide by w makes ndc.z nonlinear, so the depth comes from the view matrix alone.
    Vec3 inView = transformPoint(view_, world);
    return {(ndc.x + 1) * 0.5f * float(width_), (ndc.y + 1) * 0.5f * float(height_), inView.z};
}

ScreenRect View::placeControl(float x, float y, float w, float h) const {
    const float s = controlScale_;
    return {frame_.x + x * s, frame_.y + y * s, w * s, h * s};
}

}  // namespace cruscotto
