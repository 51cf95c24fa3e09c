#pragma once
// The geometry of the scene's primitive and procedural meshes, built on the CPU so that the
// renderer draws and the picker tests the very same shapes. What each primitive reads from its
// MeshShape is listed in docs/scene-format.md ("Meshes").
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.hpp"
#include "engine/renderer.hpp"

namespace cruscotto {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct Bounds {
    Vec3 min{0, 0, 0}, max{0, 0, 0};
    bool empty = true;
    void add(Vec3 p);
};

struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    Bounds bounds;
    // How far the farthest vertex lies from the bounds' centre: a sphere that stays tight
    // around a round mesh turning about its axis, where the box's corners swing out.
    float radius = 0;
};

// Builds the geometry of a mesh; an unknown primitive gives an empty mesh (known()
// tells the two apart, so the loader's caller can log it once).
MeshGeometry buildMesh(const MeshShape& mesh);
bool knownPrimitive(const std::string& primitive);

// Geometry shared between every object with the same mesh.
class MeshLibrary {
public:
    const MeshGeometry& get(const MeshShape& mesh);
    std::size_t size() const { return meshes_.size(); }

private:
    using Key = std::pair<std::string, std::map<std::string, float, std::less<>>>;
    std::map<Key, std::unique_ptr<MeshGeometry>> meshes_;
};

}  // namespace cruscotto
