#include "engine/view/mesh_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/portable_math.hpp"

namespace cruscotto {

void Bounds::add(Vec3 p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

namespace {

constexpr float pi = 3.14159265358979f;

class Builder {
public:
    explicit Builder(MeshGeometry& g) : g_(g) {}

    std::uint32_t vertex(Vec3 p, Vec3 n, float u, float v) {
        g_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        g_.bounds.add(p);
        return std::uint32_t(g_.vertices.size() - 1);
    }
    // Wound counter-clockwise seen from the side the normals face, whatever order the caller
    // gives, so that the renderer can cull back faces.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const MeshVertex &va = g_.vertices[a], &vb = g_.vertices[b], &vc = g_.vertices[c];
        Vec3 e1{vb.px - va.px, vb.py - va.py, vb.pz - va.pz};
        Vec3 e2{vc.px - va.px, vc.py - va.py, vc.pz - va.pz};
        Vec3 face{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        float facing = face.x * (va.nx + vb.nx + vc.nx) + face.y * (va.ny + vb.ny + vc.ny) +
                       face.z * (va.nz + vb.nz + vc.nz);
        if (facing < 0) std::swap(b, c);
        g_.indices.insert(g_.indices.end(), {a, b, c});
    }
    // A flat quad a b c d in order around its edge.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        auto i = vertex(a, n, u0, v0);
        auto j = vertex(b, n, u1, v0);
        auto k = vertex(c, n, u1, v1);
        auto l = vertex(d, n, u0, v1);
        triangle(i, j, k);
        triangle(i, k, l);
    }
    // A flat polygon in a plane y = const: a fan when solid (the outline must be in sight of
    // its centre), else the strip between the outline and an inner outline of the same count.
    // UVs from x and z over uvRadius.
    void flatStrip(const std::vector<Vec3>& outer, const std::vector<Vec3>& inner, Vec3 n,
                   float uvRadius, bool solid) {
        auto uv = [&](Vec3 p, float& u, float& v) {
            u = 0.5f + p.x / (2 * uvRadius);
            v = 0.5f - p.z / (2 * uvRadius);
        };
        size_t count = outer.size();
        std::uint32_t first = std::uint32_t(g_.vertices.size());
        if (solid) {
            // A fan from one centre vertex.
            float u, v;
            uv(Vec3{0, outer[0].y, 0}, u, v);
            std::uint32_t centre = vertex({0, outer[0].y, 0}, n, u, v);
            for (size_t i = 0; i < count; ++i) {
                uv(outer[i], u, v);
                vertex(outer[i], n, u, v);
            }
            for (size_t i = 0; i < count; ++i)
                triangle(centre, centre + 1 + std::uint32_t(i),
                         centre + 1 + std::uint32_t((i + 1) % count));
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            float u, v;
            uv(outer[i], u, v);
            vertex(outer[i], n, u, v);
            uv(inner[i], u, v);
            vertex(inner[i], n, u, v);
        }
        for (size_t i = 0; i < count; ++i) {
            std::uint32_t o0 = first + 2 * i, i0 = o0 + 1;
            std::uint32_t o1 = first + 2 * ((i + 1) % count), i1 = o1 + 1;
            triangle(o0, o1, i1);
            triangle(o0, i1, i0);
        }
    }
    // The flat strip between two outlines of any counts in a plane y = const, both going round
    // counter-clockwise from angle 0: each step joins the next point of whichever comes first.
    void flatBetween(const std::vector<Vec3>& outer, const std::vector<Vec3>& inner, Vec3 n,
                     float uvRadius) {
        const std::uint32_t first = std::uint32_t(g_.vertices.size());
        for (const auto* ring : {&outer, &inner})
            for (Vec3 p : *ring)
                vertex(p, n, 0.5f + p.x / (2 * uvRadius), 0.5f - p.z / (2 * uvRadius));
        const std::size_t no = outer.size(), ni = inner.size();
        // The angle of point k, the first point again (a full turn on) past the last.
        auto angle = [](const std::vector<Vec3>& ring, std::size_t k) {
            const Vec3 p = ring[k % ring.size()];
            float a = std::atan2(p.z, p.x);
            if (a < 0) a += 2 * pi;
            return k == ring.size() ? a + 2 * pi : a;
        };
        auto o = [&](std::size_t i) { return first + std::uint32_t(i % no); };
        auto in = [&](std::size_t j) { return first + std::uint32_t(no + j % ni); };
        for (std::size_t i = 0, j = 0; i < no || j < ni;) {
            if (j == ni || (i < no && angle(outer, i + 1) <= angle(inner, j + 1))) {
                triangle(o(i), o(i + 1), in(j));
                ++i;
            } else {
                triangle(o(i), in(j + 1), in(j));
                ++j;
            }
        }
    }
    // Smooth walls along a circle (one normal per point, the seam doubled for the UVs).
    void roundWalls(float radius, int segments, float y0, float y1, bool outward) {
        std::uint32_t first = std::uint32_t(g_.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * 3.14159265358979f * float(i) / float(segments);
            Vec3 n{std::cos(a), 0, std::sin(a)};
            Vec3 p = n * radius;
            if (!outward) n = n * -1.0f;
            float u = float(i) / float(segments);
            vertex({p.x, y0, p.z}, n, u, 0);
            vertex({p.x, y1, p.z}, n, u, 1);
        }
        for (int i = 0; i < segments; ++i) {
            std::uint32_t a = first + 2 * std::uint32_t(i);
            triangle(a, a + 2, a + 3);
            triangle(a, a + 3, a + 1);
        }
    }
    // Vertical walls along an outline from y0 to y1; outward says which way the normals face.
    void walls(const std::vector<Vec3>& outline, float y0, float y1, bool outward) {
        size_t count = outline.size();
        float perimeter = 0;
        for (size_t i = 0; i < count; ++i)
            perimeter += length(outline[(i + 1) % count] - outline[i]);
        float along = 0;
        for (size_t i = 0; i < count; ++i) {
            Vec3 a = outline[i], b = outline[(i + 1) % count];
            Vec3 edge = b - a;
            float l = length(edge);
            Vec3 n = Vec3{edge.z, 0, -edge.x} * (l > 0 ? 1 / l : 0);
            if (!outward) n = n * -1.0f;
            float u0 = along / perimeter, u1 = (along + l) / perimeter;
            along += l;
            quad({a.x, y0, a.z}, {b.x, y0, b.z}, {b.x, y1, b.z}, {a.x, y1, a.z}, n, u0, 0, u1, 1);
        }
    }

private:
    static float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    MeshGeometry& g_;
};

std::vector<Vec3> circle(float radius, int segments) {
    std::vector<Vec3> out;
    // Counter-clockwise seen from +y in a left-handed frame: x right, z up the page.
    for (int i = 0; i < segments; ++i) {
        float a = 2 * pi * float(i) / float(segments);
        out.push_back({radius * std::cos(a), 0, radius * std::sin(a)});
    }
    return out;
}

std::vector<Vec3> atHeight(std::vector<Vec3> outline, float y) {
    for (auto& p : outline) p.y = y;
    return outline;
}

int segmentsOf(const MeshShape& s, float fallback) {
    return std::clamp(int(s.param("segments", fallback)), 3, 256);
}

// Box: size [x, y, z]; each face carries the whole texture, upright on the top face (+y) as
// the camera sees it (its top edge at -z).
void box(Builder& b, const MeshShape& s) {
    float x = s.param("size.x", 1) / 2;
    float y = s.param("size.y", 1) / 2;
    float z = s.param("size.z", 1) / 2;
    b.quad({-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}, {0, 1, 0});
    b.quad({-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});
    b.quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
    b.quad({x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {0, 0, -1});
    b.quad({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0});
    b.quad({x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}, {1, 0, 0});
}

// A prism along y: its bottom face, then what walls builds, then its top face, so that
// MeshGeometry can tell where its flat faces lie; face builds one at a height, facing n.
void prismAround(MeshGeometry& g, float height, const std::function<void(float y, Vec3 n)>& face,
                 const std::function<void(float y0, float y1)>& walls) {
    const float y0 = -height / 2, y1 = height / 2;
    face(y0, {0, -1, 0});
    const auto bottom = std::uint32_t(g.indices.size());
    if (height > 0) walls(y0, y1);
    const auto before = std::uint32_t(g.indices.size());
    face(y1, {0, 1, 0});
    g.capIndices[0] = bottom;
    g.capIndices[1] = std::uint32_t(g.indices.size()) - before;
    g.capY[0] = y0;
    g.capY[1] = y1;
}

// The same, each flat face between two outlines (outer, and inner or none).
void prismAround(Builder& b, MeshGeometry& g, const std::vector<Vec3>& outer,
                 const std::vector<Vec3>* inner, float height, float uvRadius,
                 const std::function<void(float y0, float y1)>& walls) {
    const std::vector<Vec3>& in = inner ? *inner : outer;
    prismAround(
        g, height,
        [&](float y, Vec3 n) {
            b.flatStrip(atHeight(outer, y), atHeight(in, y), n, uvRadius, !inner);
        },
        walls);
}

// A solid or hollow prism with flat walls (gears, needles).
void prism(Builder& b, MeshGeometry& g, const std::vector<Vec3>& outer,
           const std::vector<Vec3>* inner, float height, float uvRadius) {
    prismAround(b, g, outer, inner, height, uvRadius, [&](float y0, float y1) {
        b.walls(outer, y0, y1, true);
        if (inner) b.walls(*inner, y0, y1, false);
    });
}

// Cylinder: radius, height along y, segments; the caps carry the texture whole (an icon).
void cylinder(Builder& b, MeshGeometry& g, const MeshShape& s) {
    float r = s.param("radius", 0.5f), h = s.param("height", 1);
    int n = segmentsOf(s, 32);
    prismAround(b, g, circle(r, n), nullptr, h, r,
                [&](float y0, float y1) { b.roundWalls(r, n, y0, y1, true); });
}

// Ring: radius (outer), innerRadius, height along y, segments.
void ring(Builder& b, MeshGeometry& g, const MeshShape& s) {
    float outerR = s.param("outerRadius", s.param("radius", 0.5f));
    float innerR = std::min(s.param("innerRadius", outerR * 0.8f), outerR);
    float h = s.param("height", 0.05f);
    int n = segmentsOf(s, 48);
    auto inner = circle(innerR, n);
    prismAround(b, g, circle(outerR, n), &inner, h, outerR, [&](float y0, float y1) {
        b.roundWalls(outerR, n, y0, y1, true);
        b.roundWalls(innerR, n, y0, y1, false);
    });
}

// Gear: radius (tip), teeth, toothDepth, innerRadius (0: solid), height along y; the hole's
// rim has innerSegments points (as many as the outline's unless told, at least one a tooth).
void gear(Builder& b, MeshGeometry& g, const MeshShape& s) {
    float r = s.param("radius", 0.5f);
    int teeth = std::clamp(int(s.param("teeth", 12)), 3, 128);
    float depth = std::clamp(s.param("toothDepth", r * 0.15f), 0.0f, r * 0.9f);
    float innerR = std::clamp(s.param("innerRadius", 0), 0.0f, r - depth);
    std::vector<Vec3> outline;
    // Each tooth: root, rise, tip, tip, fall: a trapezoid profile.
    const float fractions[4] = {0.0f, 0.2f, 0.5f, 0.7f};
    const bool tip[4] = {false, true, true, false};
    for (int t = 0; t < teeth; ++t)
        for (int k = 0; k < 4; ++k) {
            float a = 2 * pi * (float(t) + fractions[k]) / float(teeth);
            float rr = tip[k] ? r : r - depth;
            outline.push_back({rr * std::cos(a), 0, rr * std::sin(a)});
        }
    const int rim = std::clamp(int(s.param("innerSegments", float(outline.size()))), teeth,
                               int(outline.size()));
    if (innerR > 0 && rim < int(outline.size())) {
        // Fewer points on the rim than on the outline (a gear drawn small).
        const std::vector<Vec3> inner = circle(innerR, rim);
        prismAround(
            g, s.param("height", 0.1f),
            [&](float y, Vec3 n) { b.flatBetween(atHeight(outline, y), atHeight(inner, y), n, r); },
            [&](float y0, float y1) {
                b.walls(outline, y0, y1, true);
                b.walls(inner, y0, y1, false);
            });
    } else if (innerR > 0) {
        std::vector<Vec3> inner;
        for (auto& p : outline) {
            float a = portable::atan2(p.z, p.x);
            inner.push_back({innerR * std::cos(a), 0, innerR * std::sin(a)});
        }
        prism(b, g, outline, &inner, s.param("height", 0.1f), r);
    } else {
        prism(b, g, outline, nullptr, s.param("height", 0.1f), r);
    }
}

// Needle: in the xz plane, pivot at the origin, pointing along -z (the top of the screen);
// length, width (at the pivot), tipWidth, tail (the counterweight behind the pivot), height
// (thickness along y).
void needle(Builder& b, MeshGeometry& g, const MeshShape& s) {
    float len = s.param("length", 1);
    float w = s.param("width", 0.06f) / 2;
    float tipW = std::min(s.param("tipWidth", w), 2 * w) / 2;
    float tail = s.param("tail", len * 0.2f);
    std::vector<Vec3> outline = {
        {-w, 0, tail}, {-w * 1.6f, 0, tail * 0.6f}, {-w, 0, 0},  {-tipW, 0, -len}, {tipW, 0, -len},
        {w, 0, 0},     {w * 1.6f, 0, tail * 0.6f},  {w, 0, tail}};
    // A fan from the pivot covers it: every corner is in sight of the origin.
    prism(b, g, outline, nullptr, s.param("height", 0.02f), std::max(len, tail));
}

// Plane: size [x, _, z], facing +y (the camera), the texture upright with its top at -z.
void plane(Builder& b, const MeshShape& s) {
    float x = s.param("size.x", 1) / 2, z = s.param("size.z", 1) / 2;
    b.quad({-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}, {0, 1, 0});
}

// Quad: width by height, the same flat picture as a plane (height along z).
void quadMesh(Builder& b, const MeshShape& s) {
    float x = s.param("width", 1) / 2, z = s.param("height", 1) / 2;
    b.quad({-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}, {0, 1, 0});
}

}  // namespace

bool knownPrimitive(const std::string& p) {
    return p == "box" || p == "cylinder" || p == "ring" || p == "gear" || p == "needle" ||
           p == "plane" || p == "quad";
}

MeshGeometry buildMesh(const MeshShape& mesh) {
    MeshGeometry g;
    Builder b(g);
    const std::string& p = mesh.primitive;
    if (p == "box")
        box(b, mesh);
    else if (p == "cylinder")
        cylinder(b, g, mesh);
    else if (p == "ring")
        ring(b, g, mesh);
    else if (p == "gear")
        gear(b, g, mesh);
    else if (p == "needle")
        needle(b, g, mesh);
    else if (p == "plane")
        plane(b, mesh);
    else if (p == "quad")
        quadMesh(b, mesh);
    const Vec3 centre = (g.bounds.min + g.bounds.max) * 0.5f;
    for (const MeshVertex& v : g.vertices) {
        const Vec3 d{v.px - centre.x, v.py - centre.y, v.pz - centre.z};
        g.radius = std::max(g.radius, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    return g;
}

std::vector<MeshDetail> detailLevels(const MeshShape& mesh) {
    std::vector<MeshDetail> levels{{mesh, 0, 0}};
    const std::string& p = mesh.primitive;
    std::string key;
    int points = 0, least = 8;
    float radius = 0;
    if (p == "cylinder" || p == "ring") {
        key = "segments";
        points = segmentsOf(mesh, p == "cylinder" ? 32 : 48);
        radius = p == "cylinder" ? mesh.param("radius", 0.5f)
                                 : mesh.param("outerRadius", mesh.param("radius", 0.5f));
    } else if (p == "gear" && mesh.param("innerRadius", 0) > 0) {
        key = "innerSegments";
        const int teeth = std::clamp(int(mesh.param("teeth", 12)), 3, 128);
        points = std::clamp(int(mesh.param("innerSegments", float(teeth * 4))), teeth, teeth * 4);
        least = teeth;
        radius = mesh.param("innerRadius", 0);
    }
    if (key.empty()) return levels;
    levels[0].points = points;
    levels[0].radius = radius;
    for (int n = points / 2; n >= least && n >= 3 && levels.size() < 3; n /= 2) {
        MeshDetail coarser{mesh, n, radius};
        coarser.shape.params[key] = float(n);
        levels.push_back(std::move(coarser));
    }
    return levels;
}

const MeshGeometry& MeshLibrary::get(const MeshShape& mesh) {
    Key key{mesh.primitive, mesh.params};
    auto it = meshes_.find(key);
    if (it == meshes_.end())
        it = meshes_.emplace(std::move(key), std::make_unique<MeshGeometry>(buildMesh(mesh))).first;
    return *it->second;
}

}  // namespace cruscotto
