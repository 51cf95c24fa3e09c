// The primitive meshes' flat faces, where a renderer may leave them out, and their coarser
// levels of detail.
#include "engine/view/mesh_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cruscotto {
namespace {

// Parameters a case leaves out of the map are simply absent from the shape, so their values are up
// to buildMesh.
MeshShape shape(std::string primitive, std::map<std::string, float, std::less<>> params) {
    return MeshShape{std::move(primitive), std::move(params)};
}

TEST(MeshGeometry, APrismsFlatFacesLieAtTheEndsOfItsIndicesAndNothingElseDoes) {
    const MeshShape prisms[] = {
        shape("cylinder", {{"radius", 0.5f}, {"height", 0.2f}, {"segments", 24}}),
        shape("ring", {{"radius", 1}, {"innerRadius", 0.8f}, {"height", 0.05f}}),
        shape("gear", {{"radius", 0.64f}, {"innerRadius", 0.53f}, {"teeth", 24}}),
        shape("gear",
              {{"radius", 0.64f}, {"innerRadius", 0.53f}, {"teeth", 24}, {"innerSegments", 24}}),
        shape("gear", {{"radius", 0.5f}, {"teeth", 8}}),
        shape("needle", {{"length", 1}}),
    };
    for (const MeshShape& m : prisms) {
        const MeshGeometry g = buildMesh(m);
        const std::size_t n = g.indices.size();
        // With a count of zero the loop below would never reach a flat face and its checks would
        // pass without testing one.
        ASSERT_GT(g.capIndices[0], 0u) << m.primitive;
        ASSERT_GT(g.capIndices[1], 0u) << m.primitive;
        // Three indices make a triangle, so a renderer that skips a flat face must cut between
        // whole triangles.
        ASSERT_EQ(g.capIndices[0] % 3, 0u);
        ASSERT_EQ(g.capIndices[1] % 3, 0u);
        EXPECT_LT(g.capY[0], g.capY[1]);
        for (std::size_t i = 0; i < n; ++i) {
            // Vertices are looked up through the indices, so one shared by a flat face and a wall
            // fails on one side: the normal can't be both upright and below 0.99.
            const MeshVertex& v = g.vertices[g.indices[i]];
            // With 12 indices and counts of 3 and 3, 0 to 2 are the bottom, 9 to 11 the top and 3
            // to 8 the walls.
            const bool bottom = i < g.capIndices[0], top = i >= n - g.capIndices[1];
            if (bottom || top) {
                EXPECT_FLOAT_EQ(v.ny, bottom ? -1.f : 1.f) << m.primitive << " " << i;
                EXPECT_FLOAT_EQ(v.py, g.capY[bottom ? 0 : 1]) << m.primitive << " " << i;
            } else {
                // The walls between: what faces the eye is theirs to say.
                EXPECT_LT(std::fabs(v.ny), 0.99f) << m.primitive << " " << i;
            }
        }
    }
    const MeshGeometry box = buildMesh(shape("box", {}));
    EXPECT_EQ(box.capIndices[0] + box.capIndices[1], 0u);
}

TEST(MeshGeometry, CoarserLevelsThinTheCircleAndStayWithinTheShape) {
    // Points expected at each level, finest first. A gear of 24 teeth starts at 4 per tooth, 96,
    // then halves to 48 and 24; a ring of 12 has one level, and 0 marks a shape with no circle to
    // thin.
    const struct {
        MeshShape mesh;
        std::vector<int> points;
    } cases[] = {
        {shape("cylinder", {{"segments", 40}}), {40, 20, 10}},
        {shape("ring", {{"segments", 12}}), {12}},
        {shape("gear", {{"innerRadius", 0.3f}, {"teeth", 24}}), {96, 48, 24}},
        {shape("gear", {{"innerRadius", 0.3f}, {"teeth", 10}}), {40, 20, 10}},
        {shape("gear", {{"teeth", 24}}), {0}},
        {shape("box", {}), {0}},
    };
    for (const auto& c : cases) {
        const std::vector<MeshDetail> levels = detailLevels(c.mesh);
        // Must stop the test here, since the loop below indexes the expected points by level.
        ASSERT_EQ(levels.size(), c.points.size()) << c.mesh.primitive;
        const MeshGeometry full = buildMesh(c.mesh);
        // Counts indices, not triangles. The extra one lets the first level equal the full mesh,
        // while each later level must be strictly smaller than the one before.
        std::size_t triangles = full.indices.size() + 1;
        for (std::size_t k = 0; k < levels.size(); ++k) {
            EXPECT_EQ(levels[k].points, c.points[k]) << c.mesh.primitive << " " << k;
            const MeshGeometry g = buildMesh(levels[k].shape);
            EXPECT_LT(g.indices.size(), triangles) << c.mesh.primitive << " " << k;
            triangles = g.indices.size();
            // Inscribed in the finer shape: nothing outside its bounds.
            for (const MeshVertex& v : g.vertices) {
                // Compared with the full mesh, not the previous level, and only across x and z;
                // the margin absorbs float rounding.
                EXPECT_GE(v.px, full.bounds.min.x - 1e-5f);
                EXPECT_LE(v.px, full.bounds.max.x + 1e-5f);
                EXPECT_GE(v.pz, full.bounds.min.z - 1e-5f);
                EXPECT_LE(v.pz, full.bounds.max.z + 1e-5f);
            }
        }
    }
}

}  // namespace
}  // namespace cruscotto
