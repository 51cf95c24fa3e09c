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
    // A prism along y (cylinder, ring, gear, needle) has its two flat faces at the ends of the
    // indices: the bottom one (facing -y, at y = capY[0]) first, the top one (facing +y, at
    // capY[1]) last, capIndices[0] and capIndices[1] indices long (0 for other meshes). From
    // where the eye is a face that looks away is all back faces: a renderer may leave it out.
    std::uint32_t capIndices[2] = {0, 0};
    float capY[2] = {0, 0};
};

// Builds the geometry of a mesh; an unknown primitive gives an empty mesh (known()
// tells the two apart, so the loader's caller can log it once).
MeshGeometry buildMesh(const MeshShape& mesh);
bool knownPrimitive(const std::string& primitive);

// A mesh at a level of detail: the shape to build, and for a round one the circle whose points
// it thins (its radius in the mesh's own units, its point count).
struct MeshDetail {
    MeshShape shape;
    int points = 0;
    float radius = 0;
};
// The mesh as given, then coarser levels for when it is drawn small, the points of its circles
// halved each time (cylinder and ring segments, a hollow gear's rim), down to 8 (a gear keeps a
// point a tooth). Only the mesh as given for a mesh without such a circle.
std::vector<MeshDetail> detailLevels(const MeshShape& mesh);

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
