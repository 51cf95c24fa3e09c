/*
 * Turns a pixel into the scene object or button under it. For objects, one world ray is carried
 * into each candidate's own frame, where its box is axis-aligned, and the hit is measured back in
 * world units so that candidates compare fairly. Buttons need no ray: their placed rectangles are
 * tested in pixels.
 */
#include "engine/view/picking.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace cruscotto {

// Recurses up to the root, so the parent chain must not loop.
Mat4 worldMatrix(const SceneObject& o) {
    Mat4 local = Mat4::trs(o.localPosition(), o.localRotation(), o.localScale());
    return o.parent() ? worldMatrix(*o.parent()) * local : local;
}

std::optional<float> hitDistance(const Ray& ray, const Mat4& world, const Bounds& bounds) {
    if (bounds.empty) return std::nullopt;
    Mat4 toLocal = inverse(world);
    Vec3 o = transformPoint(toLocal, ray.origin);
    Vec3 d = transformDirection(toLocal, ray.direction);
    // Flat meshes (planes, quads) have no thickness; give the slab a hair of it.
    const float pad = 1e-4f;
    float lo[3] = {bounds.min.x - pad, bounds.min.y - pad, bounds.min.z - pad};
    float hi[3] = {bounds.max.x + pad, bounds.max.y + pad, bounds.max.z + pad};
    float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, the ray never crosses them and the division could give
        // infinity or NaN; only the origin's place between them counts.
        if (std::fabs(dir[i]) < 1e-12f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return std::nullopt;
            continue;
        }
        float t0 = (lo[i] - origin[i]) / dir[i], t1 = (hi[i] - origin[i]) / dir[i];
        // A negative direction meets the high face first: for faces at -1 and 1, origin 5 and
        // direction -1, t0 = 6 and t1 = 4 swap to 4 and 6.
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return std::nullopt;
    }
    // The box lies wholly behind the origin. With only tNear negative the origin is inside, and
    // the clamp below makes the distance 0.
    if (tFar < 0) return std::nullopt;
    // The local parameter is a world distance only for unit scale: measure in world space.
    Vec3 hitLocal{o.x + d.x * std::max(tNear, 0.0f), o.y + d.y * std::max(tNear, 0.0f),
                  o.z + d.z * std::max(tNear, 0.0f)};
    return length(transformPoint(world, hitLocal) - ray.origin);
}

SceneObject* Picker::pickObject(const Scene& scene, const View& view, float x, float y) {
    Ray ray = view.ray(x, y);
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (auto* o : scene.objects()) {
        if (!o->pressSensitive || !o->activeInHierarchy()) continue;
        auto* r = o->renderer();
        if (!r || r->mesh.primitive.empty()) continue;
        auto d = hitDistance(ray, worldMatrix(*o), meshes_.get(r->mesh).bounds);
        // Strictly less, so at equal distances the earlier object in scene order stays.
        if (d && *d < bestDistance) {
            bestDistance = *d;
            best = o;
        }
    }
    return best;
}

bool Picker::overButton(const SceneObject& o, const View& view, float x, float y) {
    auto* b = o.button();
    if (!b) return false;
    return view.placeControl(b->x, b->y, b->width, b->height).contains(x, y);
}

SceneObject* Picker::pickButton(const Scene& scene, const View& view, float x, float y) {
    SceneObject* top = nullptr;
    for (auto* o : scene.objects())
        if (o->activeInHierarchy() && overButton(*o, view, x, y)) top = o;
    return top;
}

}  // namespace cruscotto
