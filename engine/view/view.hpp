#pragma once
// What the viewer sees: the fixed camera framing the dashboard, the screen it draws to, and
// the placement of interface controls. The renderer and the pointer picking share it, so a
// touch lands on what is drawn under the finger.
#include "engine/math.hpp"
#include "engine/view/mat4.hpp"

namespace cruscotto {

// The default looks straight down at the dashboard, which lies in the x-z plane with screen
// up at -z, and frames 16 x 9 units of it at 16:9.
struct Camera {
    Vec3 position{0, 16.79f, 0};
    Vec3 target{0, 0, 0};
    Vec3 up{0, 0, -1};
    float fovY = 30;  // degrees, at the reference aspect
    float nearZ = 0.1f, farZ = 100;
    float referenceAspect = 16.0f / 9.0f;
};

struct Ray {
    Vec3 origin, direction;  // direction of unit length
};

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom left
    bool contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

class View {
public:
    // Interface controls are laid out on this reference screen.
    static constexpr float referenceWidth = 1280, referenceHeight = 720;

    View(const Camera& camera, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const Mat4& view() const { return view_; }
    const Mat4& projection() const { return projection_; }
    const Mat4& viewProjection() const { return viewProjection_; }

    // At wider aspects the vertical field stays and the sides show more; at narrower ones the
    // horizontal field stays, so the whole dashboard is always in the frame.
    float fovY() const { return fovY_; }

    // The ray through pixel (x, y), origin bottom left.
    Ray ray(float x, float y) const;
    // A world point in pixels (origin bottom left); z is the depth in view space.
    Vec3 project(Vec3 world) const;

    // Where the 16 x 9 units of the dashboard's layout lie on this screen: the whole height at
    // wider aspects, with more of the scene at the sides; the whole width at narrower ones.
    ScreenRect dashboardFrame() const { return frame_; }
    // A control placed at 1280x720, placed on the dashboard's frame: it keeps its place on the
    // dashboard (a wide bar shows the frame in its middle) and scales with it.
    ScreenRect placeControl(float x, float y, float w, float h) const;
    float controlScale() const { return controlScale_; }

private:
    int width_, height_;
    float fovY_;
    float controlScale_;
    ScreenRect frame_;
    Vec3 eye_;
    Mat4 view_, projection_, viewProjection_, inverseViewProjection_;
};

}  // namespace cruscotto
