#pragma once
// A coarse depth map of the screen that tells whether an object lies wholly behind big opaque
// boxes drawn before it (the carousel's far faces behind its near ones), so it is not sent to
// the GPU at all. Conservative: a cell counts as covered only when a box face covers all of it,
// and at the farthest depth of that face; anything that could show in part is drawn.
#include <array>

#include "engine/view/mat4.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "platform/gl/damage.hpp"

namespace cruscotto {

class OcclusionMap {
public:
    OcclusionMap() { clear(); }
    void clear();
    // An opaque box, its local bounds drawn with the model-view-projection mvp.
    void addOccluder(const Mat4& mvp, const Bounds& box);
    // Whether a box drawn with mvp is behind the occluders wherever it could show.
    bool hidden(const Mat4& mvp, const Bounds& box) const;
    // The same, only where it could show within these pixels of a screen of width x height (a
    // pass's rectangle): a part hidden there need not be drawn in that pass.
    bool hiddenWithin(const Mat4& mvp, const Bounds& box, const PixelRect& pixels, int width,
                      int height) const;

    static constexpr int columns = 80, rows = 45;

private:
    // Cells [x0, x1) x [y0, y1) at most.
    bool hiddenIn(const Mat4& mvp, const Bounds& box, int x0, int y0, int x1, int y1) const;
    // Per cell, the depth (clip w) beyond which everything is hidden; none: infinity.
    std::array<float, columns * rows> depth_;
};

}  // namespace cruscotto
