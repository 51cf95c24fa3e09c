#pragma once
// Which scene object or interface control is under a pointer: a ray from the camera against
// the bounds of each press-sensitive object's mesh (in the object's own frame, so rotated and
// scaled objects pick as drawn), and the placed rectangles of interface buttons.
#include <optional>

#include "engine/scene.hpp"
#include "engine/view/mat4.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "engine/view/view.hpp"

namespace cruscotto {

// parent's world matrix * translation * rotation * scale
Mat4 worldMatrix(const SceneObject& o);

// Distance along the ray to the box bounds transformed by world, or none when it misses.
std::optional<float> hitDistance(const Ray& ray, const Mat4& world, const Bounds& bounds);

class Picker {
public:
    explicit Picker(MeshLibrary& meshes) : meshes_(meshes) {}

    // The nearest active, press-sensitive object with a mesh under pixel (x, y).
    SceneObject* pickObject(const Scene& scene, const View& view, float x, float y);
    // The active interface button under pixel (x, y); the last in scene order is on top.
    SceneObject* pickButton(const Scene& scene, const View& view, float x, float y);
    // Whether pixel (x, y) is inside button o's placed rectangle.
    static bool overButton(const SceneObject& o, const View& view, float x, float y);

private:
    MeshLibrary& meshes_;
};

}  // namespace cruscotto
