#pragma once
// A coarse depth map of the screen that tells whether an object lies wholly behind big opaque
// boxes drawn before it (the carousel's far faces behind its near ones), so it is not sent to
// the GPU at all. Conservative: a cell counts as covered only when a box face covers all of it,
// and at the farthest depth of that face; anything that could show in part is drawn.
#include <array>

#include "engine/view/mat4.hpp"
#include "engine/view/mesh_geometry.hpp"

namespace cruscotto {

class OcclusionMap {
public:
    OcclusionMap() { clear(); }
    void clear();
    // An opaque box, its local bounds drawn with the model-view-projection mvp.
    void addOccluder(const Mat4& mvp, const Bounds& box);
    // Whether a box drawn with mvp is behind the occluders wherever it could show.
    bool hidden(const Mat4& mvp, const Bounds& box) const;

    static constexpr int columns = 80, rows = 45;

private:
    // Per cell, the depth (clip w) beyond which everything is hidden; none: infinity.
    std::array<float, columns * rows> depth_;
};

}  // namespace cruscotto
