/*
 * Projects the eight corners of a box onto a coarse grid over the screen and compares clip w,
 * which grows with distance from the eye. Occluders write the grid, keeping for a cell the
 * smallest depth found; queries only read it, and both public ones end in the same cell loop. A
 * map is therefore cleared, given its occluders and then asked. When a box cannot be judged, it is
 * either not added as an occluder or reported as not hidden.
 */
#include "platform/gl/occlusion_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cruscotto {

namespace {

// Nearer than this to the eye (in clip w) a corner does not project usefully.
constexpr float nearW = 1e-3f;

struct Corner {
    float x, y, w;  // cell coordinates, clip w
};

bool project(const Mat4& mvp, const Bounds& b, int k, Corner& out) {
    const float px = k & 1 ? b.max.x : b.min.x, py = k & 2 ? b.max.y : b.min.y,
                pz = k & 4 ? b.max.z : b.min.z;
    const float* m = mvp.m;
    const float x = m[0] * px + m[4] * py + m[8] * pz + m[12];
    const float y = m[1] * px + m[5] * py + m[9] * pz + m[13];
    const float w = m[3] * px + m[7] * py + m[11] * pz + m[15];
    // Written negated so that a NaN w is refused too; out is then left unset.
    if (!(w > nearW)) return false;
    out = {(x / w * 0.5f + 0.5f) * OcclusionMap::columns,
           (y / w * 0.5f + 0.5f) * OcclusionMap::rows, w};
    return true;
}

float cross(const Corner& a, const Corner& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

}  // namespace

// Infinity is never less than a box's depth, so a cell without an occluder hides nothing.
void OcclusionMap::clear() { depth_.fill(std::numeric_limits<float>::infinity()); }

void OcclusionMap::addOccluder(const Mat4& mvp, const Bounds& box) {
    if (box.empty) return;
    Corner c[8];
    // One corner too near or behind the eye drops the whole box, which costs some culling but
    // cannot hide anything wrongly.
    for (int k = 0; k < 8; ++k)
        if (!project(mvp, box, k, c[k])) return;
    // The six faces, each as its corners in order around it (bit 0 x, bit 1 y, bit 2 z).
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        const Corner q[4] = {c[f[0]], c[f[1]], c[f[2]], c[f[3]]};
        float area = 0;
        for (int i = 0; i < 4; ++i) area += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
        // Seen edge-on, a face covers nothing for sure.
        if (std::fabs(area) < 1) continue;
        // Faces turn either way on the screen; the sign lets one inside test serve both.
        const float sign = area > 0 ? 1.f : -1.f;
        float far = 0, x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (const Corner& p : q) {
            far = std::max(far, p.w);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        const int cx0 = std::max(int(std::floor(x0)), 0),
                  cx1 = std::min(int(std::ceil(x1)), columns);
        const int cy0 = std::max(int(std::floor(y0)), 0), cy1 = std::min(int(std::ceil(y1)), rows);
        auto inside = [&](float x, float y) {
            for (int i = 0; i < 4; ++i)
                if (cross(q[i], q[(i + 1) % 4], x, y) * sign < 0) return false;
            return true;
        };
        for (int cy = cy0; cy < cy1; ++cy)
            for (int cx = cx0; cx < cx1; ++cx) {
                float& d = depth_[std::size_t(cy * columns + cx)];
                // A face no nearer than the stored depth adds nothing: with 5 stored, one reaching
                // to 7 is skipped.
                if (far >= d) continue;
                // The projected face is convex, so four cell corners inside it mean the whole cell
                // is.
                if (inside(float(cx), float(cy)) && inside(float(cx + 1), float(cy)) &&
                    inside(float(cx), float(cy + 1)) && inside(float(cx + 1), float(cy + 1)))
                    d = far;
            }
    }
}

bool OcclusionMap::hidden(const Mat4& mvp, const Bounds& box) const {
    return hiddenIn(mvp, box, 0, 0, columns, rows);
}

bool OcclusionMap::hiddenWithin(const Mat4& mvp, const Bounds& box, const PixelRect& pixels,
                                int width, int height) const {
    if (width <= 0 || height <= 0 || pixels.empty()) return false;
    // The cells the pixels touch, in part or whole.
    const int x0 = pixels.x0 * columns / width, y0 = pixels.y0 * rows / height;
    // Rounds up where the start rounds down: at width 800, pixels 15 to 25 give cells 1 up to but
    // not including 3.
    const int x1 = (pixels.x1 * columns + width - 1) / width,
              y1 = (pixels.y1 * rows + height - 1) / height;
    return hiddenIn(mvp, box, x0, y0, x1, y1);
}

bool OcclusionMap::hiddenIn(const Mat4& mvp, const Bounds& box, int x0Cells, int y0Cells,
                            int x1Cells, int y1Cells) const {
    if (box.empty) return false;
    float near = std::numeric_limits<float>::infinity(), x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int k = 0; k < 8; ++k) {
        Corner c;
        if (!project(mvp, box, k, c)) return false;
        near = std::min(near, c.w);
        x0 = k ? std::min(x0, c.x) : c.x, x1 = k ? std::max(x1, c.x) : c.x;
        y0 = k ? std::min(y0, c.y) : c.y, y1 = k ? std::max(y1, c.y) : c.y;
    }
    const int cx0 = std::max({int(std::floor(x0)), 0, x0Cells}),
              cx1 = std::min({int(std::ceil(x1)), columns, x1Cells});
    const int cy0 = std::max({int(std::floor(y0)), 0, y0Cells}),
              cy1 = std::min({int(std::ceil(y1)), rows, y1Cells});
    // Off the grid or outside the given cells there is nothing to compare, and the answer is not
    // hidden.
    if (cx0 >= cx1 || cy0 >= cy1) return false;
    // The comparison is strict, so a box added as an occluder cannot hide itself: spanning w 4 to
    // 6 it stores at least 4, and 4 is not less than 4.
    for (int cy = cy0; cy < cy1; ++cy)
        for (int cx = cx0; cx < cx1; ++cx)
            if (!(depth_[std::size_t(cy * columns + cx)] < near)) return false;
    return true;
}

}  // namespace cruscotto
