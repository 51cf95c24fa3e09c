// The OpenGL renderer. Meshes live in one static vertex and index buffer; each object is one
// draw with its transform, normal matrix and colour in a uniform array. What lies outside the
// view or wholly behind big opaque boxes is not drawn. Opaque objects go front to back, so the
// depth test spares the rasteriser what is hidden (the software renderer pays per pixel),
// transparent ones back to front, then 3D texts, then the interface on top.
#include "platform/gl/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/view/picking.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/gl/gl_shaders.hpp"
#include "platform/gl/mip_chain.hpp"
#include "platform/gl/occlusion_map.hpp"
#include "platform/gl/texture_cache.hpp"

namespace cruscotto {

namespace {

// The pixels a box in screen coordinates can touch, one to spare on each side.
PixelRect pixelsAround(float x0, float y0, float x1, float y1) {
    auto low = [](float v) { return int(std::max(std::floor(v), -1e6f)) - 1; };
    auto high = [](float v) { return int(std::min(std::ceil(v), 1e6f)) + 1; };
    return {low(x0), low(y0), high(x1), high(y1)};
}

// Where a rectangle of a text's own plane lands on the screen through m (clip space).
PixelRect textPlace(const Mat4& m, float x0, float y0, float x1, float y1, bool flat, int width,
                    int height) {
    const PixelRect screen{0, 0, width, height};
    float a0 = 0, b0 = 0, a1 = 0, b1 = 0;
    for (int k = 0; k < 4; ++k) {
        const float x = k & 1 ? x1 : x0, y = k & 2 ? y1 : y0;
        const Vec3 p = flat ? Vec3{x, 0, -y} : Vec3{x, y, 0};
        const float* c = m.m;
        const float cx = c[0] * p.x + c[4] * p.y + c[8] * p.z + c[12];
        const float cy = c[1] * p.x + c[5] * p.y + c[9] * p.z + c[13];
        const float cw = c[3] * p.x + c[7] * p.y + c[11] * p.z + c[15];
        if (!(cw > 1e-5f)) return screen;
        const float px = (cx / cw * 0.5f + 0.5f) * float(width),
                    py = (cy / cw * 0.5f + 0.5f) * float(height);
        a0 = k ? std::min(a0, px) : px, a1 = k ? std::max(a1, px) : px;
        b0 = k ? std::min(b0, py) : py, b1 = k ? std::max(b1, py) : py;
    }
    return pixelsAround(a0, b0, a1, b1).clipped(screen);
}

// Where a sphere of the given radius around the object's centre can show: the pixels of the
// view-space box around it, as far as it is known to lie before the eye (else all of them).
PixelRect sphereAround(const View& view, const Mat4& world, Vec3 centre, float radius) {
    const PixelRect screen{0, 0, view.width(), view.height()};
    // The largest stretch of the object's matrix: its longest column when the columns stand
    // square to each other (rotation and scale), else the bound all columns together give.
    float len[3], frobenius = 0;
    for (int c = 0; c < 3; ++c) {
        const float* m = world.m + c * 4;
        len[c] = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        frobenius += len[c] * len[c];
    }
    bool square = true;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            const float* p = world.m + a * 4;
            const float* q = world.m + b * 4;
            square = square &&
                     std::fabs(p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) <= 1e-4f * len[a] * len[b];
        }
    const float r = radius * (square ? std::max({len[0], len[1], len[2]}) : std::sqrt(frobenius));
    const Vec3 c = transformPoint(view.view(), transformPoint(world, centre));
    // The lines from the eye that touch the sphere, in each axis: a plain perspective
    // projection maps x / distance linearly, the distance being +z or -z in view space.
    const float* p = view.projection().m;
    const float d = p[11] * c.z;
    if (!(d > r * 1.001f) || p[8] != 0 || p[9] != 0 || std::fabs(p[11]) != 1 || p[15] != 0 ||
        p[3] != 0 || p[7] != 0)
        return screen;
    auto extent = [&](float a, float scale, float size, float& lo, float& hi) {
        const float t = r * std::sqrt(a * a + d * d - r * r), q = d * d - r * r;
        lo = ((a * d - t) / q * scale * 0.5f + 0.5f) * size;
        hi = ((a * d + t) / q * scale * 0.5f + 0.5f) * size;
    };
    float x0, x1, y0, y1;
    extent(c.x, p[0], float(view.width()), x0, x1);
    extent(c.y, p[5], float(view.height()), y0, y1);
    return pixelsAround(x0, y0, x1, y1).clipped(screen);
}

Color brighter(Color c) {
    return {std::min(c.r * 1.25f + 0.06f, 1.0f), std::min(c.g * 1.25f + 0.06f, 1.0f),
            std::min(c.b * 1.25f + 0.06f, 1.0f), c.a};
}

// The bound texture's pixels and its smaller levels. Made on the CPU: the software
// rasteriser's glGenerateMipmap draws every level, which took longer than the rest of the
// first frame.
void uploadLevels(GLint internalFormat, GLenum format, const std::uint8_t* pixels, int width,
                  int height, int channels) {
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    int level = 0;
    for (const MipLevel& m : mipChain(pixels, width, height, channels))
        glTexImage2D(GL_TEXTURE_2D, ++level, internalFormat, m.width, m.height, 0, format,
                     GL_UNSIGNED_BYTE, m.pixels.data());
}

class GlUploader final : public TextureUploader {
public:
    unsigned create() override {
        GLuint id = 0;
        glGenTextures(1, &id);
        return id;
    }
    void upload(unsigned id, const Image& image) override {
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadLevels(GL_RGBA8, GL_RGBA, image.rgba.data(), image.width, image.height, 4);
        // One mip level per sample: the software rasteriser pays for the second one everywhere.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    void destroy(unsigned id) override {
        GLuint t = id;
        glDeleteTextures(1, &t);
    }
};

// A box drawn with mvp: whether it lies wholly outside the view (all eight corners beyond one of
// the six planes), and the pixels it can touch, with a pixel to spare for the rasteriser's
// rounding (the whole screen when a corner lies at or behind the eye).
bool outsideView(const Mat4& mvp, const Bounds& b, int width, int height, PixelRect& place) {
    int beyond[6] = {};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool behind = false;
    for (int k = 0; k < 8; ++k) {
        const float x = k & 1 ? b.max.x : b.min.x, y = k & 2 ? b.max.y : b.min.y,
                    z = k & 4 ? b.max.z : b.min.z;
        const float* m = mvp.m;
        const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        beyond[0] += cx<-cw, beyond[1] += cx> cw;
        beyond[2] += cy<-cw, beyond[3] += cy> cw;
        beyond[4] += cz<-cw, beyond[5] += cz> cw;
        if (!(cw > 1e-5f)) {
            behind = true;
            continue;
        }
        const float px = (cx / cw * 0.5f + 0.5f) * float(width),
                    py = (cy / cw * 0.5f + 0.5f) * float(height);
        x0 = k ? std::min(x0, px) : px, x1 = k ? std::max(x1, px) : px;
        y0 = k ? std::min(y0, py) : py, y1 = k ? std::max(y1, py) : py;
    }
    for (int n : beyond)
        if (n == 8) return true;
    const PixelRect screen{0, 0, width, height};
    place = behind ? screen : pixelsAround(x0, y0, x1, y1).clipped(screen);
    return false;
}

}  // namespace

struct GlRenderer::MeshRange {
    std::uint32_t firstIndex = 0, indexCount = 0;
    std::uint32_t capIndices[2] = {0, 0};
    float capY[2] = {0, 0};
    // Runs of its triangles, each with the box around it: a pass draws only the runs that can
    // reach into its rectangle, so a ring crossing a corner of it does not send all of its
    // triangles. None for a mesh of a few runs.
    struct Cluster {
        std::uint32_t firstIndex = 0, indexCount = 0;
        Bounds bounds;
    };
    std::vector<Cluster> clusters;
};

// What the renderer keeps of a renderer record: its mesh's place in the buffers at each level of
// detail, and its bounds.
struct GlRenderer::Shape {
    const MeshRange* range = nullptr;  // none for an unknown or empty mesh
    struct Level {
        const MeshRange* range = nullptr;
        int points = 0;    // on its round edge (0: not round)
        float radius = 0;  // of that edge
    };
    std::vector<Level> levels;  // the mesh as given first, then coarser
    Bounds bounds;
    float radius = 0;  // around the bounds' centre
    bool box = false;  // fills its bounds: it hides what lies behind it
    // One flat quad carrying the whole picture (a plane): where its picture is wholly
    // transparent it may be left out.
    const MeshGeometry* quad = nullptr;
};

// What the renderer keeps of a scene object from frame to frame: its world matrix and the local
// transform it was made from, and for a mesh, what the view makes of it.
struct GlRenderer::Node {
    const SceneObject* object = nullptr;
    long seen = 0;
    Vec3 position, scale;
    Quat rotation;
    std::uint64_t parentStamp = 0;  // the parent's world matrix this one was made with
    std::uint64_t stamp = 0;        // new whenever the world matrix is
    Mat4 world;
    const Renderer* renderer = nullptr;
    const Shape* shape = nullptr;
    std::uint64_t madeFrom = 0, madeFor = 0;  // the world matrix and the view of what follows
    Mat4 mvp;
    float normal[12] = {};
    PixelRect place;
    float depth = 0;
    bool outside = false, mirrored = false;
    std::uint64_t hiddenMap = 0, hiddenFrom = 0, hiddenFor = 0;  // what hidden was found with
    bool hidden = false;
    // What of the mesh is drawn from here: its level of detail, without a flat face that looks
    // away from the eye.
    std::uint32_t firstIndex = 0, indexCount = 0;
    int level = 0;
};

struct GlRenderer::Item {
    const Renderer* part;
    Node* node;
    const Shape* shape;
    const MeshRange* source;  // what firstIndex and indexCount lie in, when it has clusters
    std::uint32_t firstIndex, indexCount;
    int level;
    unsigned texture;
    std::uint64_t textureVersion;
    bool transparent, mirrored, hidden;
    float depth;
    PixelRect place;
    float object[MeshProgram::objectRows * 4];
};

// A 3D text: its layout placed by its object's transform.
struct GlRenderer::Text {
    const TextMesh* part;
    const TextLayout* layout;
    Font font;
    Color color;
    Mat4 world;
    PixelRect place;
};

// An interface button (its panel and caption) or label.
struct GlRenderer::Control {
    const void* part;
    bool button;
    ScreenRect panel;
    Color panelColor;
    const TextLayout* layout;  // none for a button without a caption
    Font font;
    Color color;
    float x, y;  // where the text's origin lands, in pixels
    PixelRect place;
};

// The model-view-projection matrix an item carries in its first four rows.
Mat4 GlRenderer::mvp(const Item& it) {
    Mat4 m;
    std::memcpy(m.m, it.object, sizeof m.m);
    return m;
}

struct GlRenderer::AtlasTexture {
    unsigned id = 0;
    std::uint64_t revision = 0;
};

GlRenderer::GlRenderer(MeshLibrary& meshes, FontFiles fonts, LogLine log)
    : meshes_(meshes), fontFiles_(std::move(fonts)), log_(std::move(log)) {
    gles_ = !epoxy_is_desktop_gl();
    shaders_ = std::make_unique<GlShaders>(gles_);
    if (!shaders_->error().empty() && log_) log_("renderer: shader: " + shaders_->error());
    uploader_ = std::make_unique<GlUploader>();
    occlusionMap_ = std::make_unique<OcclusionMap>();

    glGenVertexArrays(1, &textVao_);
    glGenBuffers(1, &textVbo_);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &meshVao_);
    glGenBuffers(1, &meshVbo_);
    glGenBuffers(1, &meshIbo_);
    glBindVertexArray(meshVao_);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    const int floats[3] = {3, 3, 2};
    for (int i = 0, offset = 0; i < 3; offset += floats[i], ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribPointer(GLuint(i), floats[i], GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
    }
    glBindVertexArray(0);
    items_.reserve(512);
    order_.reserve(512);
}

GlRenderer::~GlRenderer() {
    textures_.reset();
    for (auto& [a, t] : atlasTextures_) glDeleteTextures(1, &t->id);
    glDeleteVertexArrays(1, &meshVao_);
    glDeleteBuffers(1, &meshVbo_);
    glDeleteBuffers(1, &meshIbo_);
    glDeleteBuffers(1, &textVbo_);
    glDeleteVertexArrays(1, &textVao_);
}

std::string GlRenderer::glVersion() const {
    const auto* v = glGetString(GL_VERSION);
    const auto* r = glGetString(GL_RENDERER);
    return std::string(v ? reinterpret_cast<const char*>(v) : "?") + " / " +
           (r ? reinterpret_cast<const char*>(r) : "?");
}

TextureCache& GlRenderer::textures() {
    if (!textures_) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        if (most > 0) maxTextureSize = std::min(maxTextureSize, int(most));
        textures_ = std::make_unique<TextureCache>(*uploader_, maxTextureSize);
    }
    return *textures_;
}

GlRenderer::Font GlRenderer::fontOf(const std::string& name) {
    return name == "segments" ? Font::segments : Font::sans;
}

FontAtlas& GlRenderer::font(Font f) {
    auto& slot = fonts_[std::size_t(f)];
    if (!slot) {
        const bool segments = f == Font::segments;
        slot = std::make_unique<FontAtlas>(segments ? fontFiles_.segments : fontFiles_.sans,
                                           fontFiles_.sans, segments);
        if (!slot->error().empty() && log_) log_("renderer: " + slot->error());
    }
    return *slot;
}

unsigned GlRenderer::atlasTexture(FontAtlas& atlas) {
    auto& t = atlasTextures_[&atlas];
    if (!t) {
        t = std::make_unique<AtlasTexture>();
        glGenTextures(1, &t->id);
    }
    glBindTexture(GL_TEXTURE_2D, t->id);
    if (t->revision != atlas.revision()) {
        t->revision = atlas.revision();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadLevels(GL_R8, GL_RED, atlas.pixels().data(), atlas.size(), atlas.size(), 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        ++stats_.textureUploads;
    }
    return t->id;
}

const GlRenderer::Shape& GlRenderer::shape(const Renderer& r, const SceneObject& o) {
    auto& slot = shapes_[&r];
    if (slot) return *slot;
    slot = std::make_unique<Shape>();
    if (!knownPrimitive(r.mesh.primitive)) {
        if (log_)
            log_("renderer: unknown mesh primitive \"" + r.mesh.primitive + "\" on \"" + o.name() +
                 "\"");
        return *slot;
    }
    const MeshGeometry& g = meshes_.get(r.mesh);
    slot->bounds = g.bounds;
    slot->radius = g.radius;
    slot->box = r.mesh.primitive == "box";
    if ((r.mesh.primitive == "plane" || r.mesh.primitive == "quad") && g.vertices.size() == 4)
        slot->quad = &g;
    if (g.indices.empty()) return *slot;
    for (const MeshDetail& d : detailLevels(r.mesh))
        slot->levels.push_back({&range(meshes_.get(d.shape)), d.points, d.radius});
    slot->range = slot->levels.front().range;
    return *slot;
}

const GlRenderer::MeshRange& GlRenderer::range(const MeshGeometry& g) {
    auto& range = ranges_[&g];
    if (!range) {
        range = std::make_unique<MeshRange>();
        const auto base = std::uint32_t(meshVertices_.size());
        range->firstIndex = std::uint32_t(meshIndices_.size());
        range->indexCount = std::uint32_t(g.indices.size());
        for (int k = 0; k < 2; ++k) {
            range->capIndices[k] = g.capIndices[k];
            range->capY[k] = g.capY[k];
        }
        meshVertices_.insert(meshVertices_.end(), g.vertices.begin(), g.vertices.end());
        for (std::uint32_t i : g.indices) meshIndices_.push_back(base + i);
        meshBuffersStale_ = true;
        // Testing a run's box costs about what sending one of its triangles does.
        constexpr std::uint32_t run = 3 * 32;
        if (g.indices.size() >= 2 * run)
            for (std::uint32_t k = 0; k < g.indices.size(); k += run) {
                MeshRange::Cluster& c = range->clusters.emplace_back();
                c.firstIndex = range->firstIndex + k;
                c.indexCount = std::min(run, std::uint32_t(g.indices.size()) - k);
                for (std::uint32_t i = k; i < k + c.indexCount; ++i) {
                    const MeshVertex& v = g.vertices[g.indices[i]];
                    c.bounds.add({v.px, v.py, v.pz});
                }
            }
    }
    return *range;
}

// The coarsest level whose round edge stays within half a pixel of a true circle at the size it
// is drawn (pixels a unit of the object's own), and of that what faces the eye (in the object's
// own frame): a flat face that looks away would be all back faces.
void GlRenderer::chooseDetail(Node& n, float pixelsPerUnit, Vec3 eye) {
    const Shape& s = *n.shape;
    n.level = 0;
    for (std::size_t k = 1; k < s.levels.size() && pixelsPerUnit > 0; ++k) {
        const float r = s.levels[k].radius * pixelsPerUnit;
        // The gap between a circle and its polygon of n points is r (1 - cos(pi / n)).
        if (r * (1 - std::cos(3.14159265f / float(s.levels[k].points))) > 0.5f) break;
        n.level = int(k);
    }
    const MeshRange& range = *s.levels[std::size_t(n.level)].range;
    n.firstIndex = range.firstIndex;
    n.indexCount = range.indexCount;
    if (range.capIndices[0] && !(eye.y < range.capY[0])) {
        n.firstIndex += range.capIndices[0];
        n.indexCount -= range.capIndices[0];
    }
    if (range.capIndices[1] && !(eye.y > range.capY[1])) n.indexCount -= range.capIndices[1];
}

// A plane without the cells of its picture that are wholly transparent: blending nothing leaves
// the pixels as they are. Kept for the picture's version; none past a few dozen, as the buffers
// keep every mesh made.
const GlRenderer::MeshRange* GlRenderer::trimmed(const Shape& s, std::uint64_t version,
                                                 const Coverage& c) {
    auto& slot = trims_[{&s, version}];
    if (slot) return slot.get();
    if (trims_.size() > 48) return nullptr;
    const MeshGeometry& quad = *s.quad;
    // The corners by their picture coordinates: (0, 0), (1, 0), (1, 1), (0, 1).
    const MeshVertex* corner[4] = {};
    for (const MeshVertex& v : quad.vertices)
        corner[(v.u > 0.5f ? 1 : 0) + (v.v > 0.5f ? (v.u > 0.5f ? 1 : 3) : 0)] = &v;
    for (const MeshVertex* v : corner)
        if (!v) return nullptr;
    auto at = [&](float u, float v) {
        MeshVertex out = *corner[0];
        auto mix = [&](float a, float b, float c2, float d) {
            return (1 - u) * (1 - v) * a + u * (1 - v) * b + u * v * c2 + (1 - u) * v * d;
        };
        out.px = mix(corner[0]->px, corner[1]->px, corner[2]->px, corner[3]->px);
        out.py = mix(corner[0]->py, corner[1]->py, corner[2]->py, corner[3]->py);
        out.pz = mix(corner[0]->pz, corner[1]->pz, corner[2]->pz, corner[3]->pz);
        out.u = u;
        out.v = v;
        return out;
    };
    // Wound as the plane's own first triangle is.
    const MeshVertex& second = quad.vertices[quad.indices[1]];
    const bool forward = &second == corner[1];
    auto shows = [&](int i, int j) { return c.covered(i, j); };
    auto range = std::make_unique<MeshRange>();
    range->firstIndex = std::uint32_t(meshIndices_.size());
    const float cw = 1.0f / Coverage::columns, ch = 1.0f / Coverage::rows;
    for (int j = 0; j < Coverage::rows; ++j)
        for (int i = 0; i < Coverage::columns;) {
            if (!shows(i, j)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < Coverage::columns && shows(end, j)) ++end;
            // Picture rows run from the top, the plane's v from the bottom.
            const float u0 = float(i) * cw, u1 = float(end) * cw;
            const float v0 = 1 - float(j + 1) * ch, v1 = 1 - float(j) * ch;
            const auto base = std::uint32_t(meshVertices_.size());
            for (const MeshVertex& v : {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)})
                meshVertices_.push_back(v);
            const std::uint32_t a = base, b = base + 1, cc = base + 2, d = base + 3;
            if (forward)
                meshIndices_.insert(meshIndices_.end(), {a, b, cc, a, cc, d});
            else
                meshIndices_.insert(meshIndices_.end(), {a, cc, b, a, d, cc});
            i = end;
        }
    range->indexCount = std::uint32_t(meshIndices_.size()) - range->firstIndex;
    meshBuffersStale_ = true;
    slot = std::move(range);
    return slot.get();
}

TextLayout& GlRenderer::layout(const void* owner, FontAtlas& atlas, const std::string& text,
                               TextAlign align, float size) {
    TextLayout& l = layouts_[owner];
    if (l.update(atlas, text, align, size)) ++stats_.layouts;
    return l;
}

// Objects come in the same order frame after frame: the node is found where it stood in the
// last frame, and looked up by the object only after the scene changed before it.
GlRenderer::Node& GlRenderer::node(const SceneObject& o) {
    if (visited_ < sequence_.size() && sequence_[visited_]->object == &o)
        return *sequence_[visited_++];
    auto& slot = nodes_[&o];
    if (!slot) slot = std::make_unique<Node>();
    if (visited_ < sequence_.size())
        sequence_[visited_] = slot.get();
    else
        sequence_.push_back(slot.get());
    ++visited_;
    return *slot;
}

// The world matrix and what follows from it are made again only for objects that moved (or
// whose parents did) and when the view changed; a still scene costs a comparison per object.
void GlRenderer::collect(const SceneObject& o, const Node* parent, const View& view,
                         const SceneObject* pressed) {
    if (!o.activeSelf()) return;
    Node& n = node(o);
    n.seen = frames_;
    const std::uint64_t parentStamp = parent ? parent->stamp : 0;
    if (n.object != &o || n.parentStamp != parentStamp || !(n.position == o.localPosition()) ||
        !(n.rotation == o.localRotation()) || !(n.scale == o.localScale())) {
        n.object = &o;
        n.parentStamp = parentStamp;
        n.position = o.localPosition();
        n.rotation = o.localRotation();
        n.scale = o.localScale();
        const Mat4 local = Mat4::trs(n.position, n.rotation, n.scale);
        n.world = parent ? parent->world * local : local;
        n.stamp = ++stamps_;
    }
    if (const Renderer* r = o.renderer(); r && !r->mesh.primitive.empty()) {
        if (n.renderer != r) {
            n.renderer = r;
            n.shape = &shape(*r, o);
            n.madeFrom = 0;
        }
        const Shape& s = *n.shape;
        if (s.range && (n.madeFrom != n.stamp || n.madeFor != viewStamp_)) {
            n.madeFrom = n.stamp;
            n.madeFor = viewStamp_;
            n.mvp = view.viewProjection() * n.world;
            n.outside = outsideView(n.mvp, s.bounds, view.width(), view.height(), n.place);
            n.place = n.place.clipped(
                sphereAround(view, n.world, (s.bounds.min + s.bounds.max) * 0.5f, s.radius));
            // The normal matrix, the inverse's transpose: its columns are the inverse's rows.
            const Mat4 inv = inverse(n.world);
            for (int col = 0; col < 3; ++col) {
                for (int row = 0; row < 3; ++row) n.normal[col * 4 + row] = inv.at(col, row);
                n.normal[col * 4 + 3] = 0;
            }
            n.mirrored = linearDeterminant(n.world) < 0;
            const Vec3 centre = transformPoint(n.world, (s.bounds.min + s.bounds.max) * 0.5f);
            n.depth = transformPoint(view.view(), centre).z;
            // Pixels a unit of the object's own at its centre: its largest stretch, over the
            // distance, as a plain perspective projection scales (none known otherwise).
            const float* p = view.projection().m;
            float stretch = 0;
            for (int c = 0; c < 3; ++c) {
                const float* m = n.world.m + c * 4;
                stretch = std::max(stretch, std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]));
            }
            const bool perspective = std::fabs(p[11]) == 1 && p[15] == 0;
            const float pixels =
                perspective && n.depth > 0
                    ? stretch * std::max(p[0] * float(view.width()), p[5] * float(view.height())) /
                          (2 * n.depth)
                    : 0;
            chooseDetail(n, pixels, transformPoint(inv, eyeWorld_));
        }
        // Uploaded whether drawn or not, so a texture that comes into view (a far face turning
        // to the front, a panel sliding in) is not decoded in the frame that shows it.
        std::uint64_t version = 0;
        const unsigned texture = textures().get(r->material.mainTexture, &version);
        if (s.range && n.outside && cull) {
            ++stats_.culled;
            tracker_.note(r, {}, {});
        } else if (s.range) {
            Item& item = items_.emplace_back();
            item.part = r;
            item.node = &n;
            item.shape = &s;
            item.firstIndex = n.firstIndex;
            item.indexCount = n.indexCount;
            item.level = n.level;
            item.source = s.levels[std::size_t(n.level)].range;
            item.texture = texture;
            item.textureVersion = version;
            item.place = cull ? n.place : tracker_.screen();
            const Color c = &o == pressed ? brighter(r->material.color) : r->material.color.get();
            item.transparent = r->material.transparent || c.a < 1;
            if (trim && s.quad && item.transparent && texture != textures().white())
                if (const Coverage* cover = textures().coverage(r->material.mainTexture))
                    if (const MeshRange* t = trimmed(s, version, *cover)) {
                        item.source = t;
                        item.firstIndex = t->firstIndex;
                        item.indexCount = t->indexCount;
                    }
            item.mirrored = n.mirrored;
            item.hidden = false;
            item.depth = n.depth;
            std::memcpy(item.object, n.mvp.m, sizeof n.mvp.m);
            std::memcpy(item.object + 16, n.normal, sizeof n.normal);
            item.object[19] = r->material.unlit ? 1.f : 0.f;
            const float rgba[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(item.object + 28, rgba, sizeof rgba);
        }
    }
    if (const TextMesh* t = o.textMesh(); t && !t->text->empty()) {
        const Font f = fontOf(t->style.font);
        const TextLayout& l = layout(t, font(f), t->text, textAlign(t->style.align), t->style.size);
        const PixelRect place = l.quads().empty()
                                    ? PixelRect{}
                                    : textPlace(view.viewProjection() * n.world, l.x0(), l.y0(),
                                                l.x1(), l.y1(), true, view.width(), view.height());
        texts_.push_back({t, &l, f, t->style.color, n.world, place});
    }
    for (const SceneObject* child : o.children()) collect(*child, &n, view, pressed);
}

void GlRenderer::collectInterface(const Scene& scene, const View& view,
                                  const SceneObject* pressedButton) {
    const float s = view.controlScale();
    const PixelRect screen = tracker_.screen();
    auto around = [&](const TextLayout& l, float x, float y) {
        return l.quads().empty() ? PixelRect{}
                                 : pixelsAround(x + l.x0(), y + l.y0(), x + l.x1(), y + l.y1());
    };
    for (const SceneObject* o : scene.objects()) {
        if (!o->activeInHierarchy()) continue;
        if (const InterfaceButton* b = o->button()) {
            Control& c = controls_.emplace_back();
            c.part = b;
            c.button = true;
            c.panel = view.placeControl(b->x, b->y, b->width, b->height);
            c.panelColor =
                o == pressedButton ? Color{0.26f, 0.32f, 0.40f, 0.92f} : b->panelColor.get();
            c.layout = b->caption->empty() ? nullptr
                                           : &layout(b, font(Font::sans), b->caption,
                                                     TextAlign::center, b->captionSize * s);
            c.font = Font::sans;
            c.color = Color{0.92f, 0.94f, 0.96f, 1};
            c.x = c.panel.x + c.panel.width / 2;
            c.y = c.panel.y + c.panel.height / 2;
            c.place = pixelsAround(c.panel.x, c.panel.y, c.panel.x + c.panel.width,
                                   c.panel.y + c.panel.height);
            if (c.layout) c.place = c.place.united(around(*c.layout, c.x, c.y));
            c.place = c.place.clipped(screen);
        }
        if (const UiLabel* label = o->label(); label && !label->text->empty()) {
            Control& c = controls_.emplace_back();
            c.part = label;
            c.button = false;
            c.font = fontOf(label->style.font);
            const ScreenRect p = view.placeControl(label->x, label->y, 0, 0);
            c.layout = &layout(label, font(c.font), label->text, textAlign(label->style.align),
                               label->style.size * s);
            c.color = label->style.color;
            c.x = p.x;
            c.y = p.y;
            c.place = around(*c.layout, c.x, c.y).clipped(screen);
        }
    }
}

// What big opaque boxes hide is not drawn (the carousel's far faces); the rest is put in the
// order it is drawn in. Boxes smaller than two cells of the map each way cover no cell for sure;
// the map is made again only when a box that counts moved.
void GlRenderer::hide(const View& view) {
    occluders_.clear();
    const int cellW = view.width() / OcclusionMap::columns + 1,
              cellH = view.height() / OcclusionMap::rows + 1;
    for (const Item& it : items_)
        if (it.shape->box && !it.transparent && it.place.width() > 2 * cellW &&
            it.place.height() > 2 * cellH) {
            occluders_.insert(occluders_.end(), it.object, it.object + 16);
            const Bounds& b = it.shape->bounds;
            occluders_.insert(occluders_.end(),
                              {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z});
        }
    if (occluders_ != mapOccluders_) {
        occlusionMap_->clear();
        for (std::size_t k = 0; k < occluders_.size(); k += 22) {
            Mat4 m;
            std::memcpy(m.m, &occluders_[k], sizeof m.m);
            const float* b = &occluders_[k + 16];
            occlusionMap_->addOccluder(m, Bounds{{b[0], b[1], b[2]}, {b[3], b[4], b[5]}, false});
        }
        mapOccluders_.swap(occluders_);
        ++mapStamp_;
    }
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        Node& n = *it.node;
        if (n.hiddenMap != mapStamp_ || n.hiddenFrom != n.madeFrom || n.hiddenFor != n.madeFor) {
            n.hiddenMap = mapStamp_;
            n.hiddenFrom = n.madeFrom;
            n.hiddenFor = n.madeFor;
            n.hidden = occlusionMap_->hidden(n.mvp, it.shape->bounds);
        }
        if (cull && n.hidden) {
            it.hidden = true;
            ++stats_.hidden;
        } else {
            order_.emplace_back(it.transparent ? -it.depth : it.depth, i);
        }
    }
    // Opaque first, near to far; then transparent, far to near (their keys are negated depths).
    std::sort(order_.begin(), order_.end(), [&](const auto& a, const auto& b) {
        const bool ta = items_[a.second].transparent, tb = items_[b.second].transparent;
        if (ta != tb) return tb;
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
}

void GlRenderer::noteParts() {
    PartLook look;
    for (const Item& it : items_) {
        std::memcpy(look.values.data(), it.object, sizeof it.object);
        look.keys = {it.texture, it.textureVersion, std::uint64_t(std::uintptr_t(it.shape)),
                     std::uint64_t(it.transparent) | std::uint64_t(it.mirrored) << 1 |
                         std::uint64_t(it.level) << 2};
        tracker_.note(it.part, it.hidden ? PixelRect{} : it.place, look);
    }
    for (const Text& t : texts_) {
        look = {};
        std::memcpy(look.values.data(), t.world.m, sizeof t.world.m);
        const float rgba[4] = {t.color.r, t.color.g, t.color.b, t.color.a};
        std::memcpy(look.values.data() + 16, rgba, sizeof rgba);
        look.keys = {t.layout->revision(), std::uint64_t(t.font)};
        tracker_.note(t.part, t.place, look);
    }
    for (const Control& c : controls_) {
        look = {};
        look.values = {c.panel.x, c.panel.y,      c.panel.width,  c.panel.height, c.x,
                       c.y,       c.panelColor.r, c.panelColor.g, c.panelColor.b, c.panelColor.a,
                       c.color.r, c.color.g,      c.color.b,      c.color.a};
        look.keys = {c.layout ? c.layout->revision() : 0, std::uint64_t(c.font),
                     std::uint64_t(c.button)};
        tracker_.note(c.part, c.place, look);
    }
}

// The light, the clear colour and culling reach every pixel.
bool GlRenderer::globalsChanged(const Scene& scene) {
    const Color a = scene.ambientLight;
    const Vec3 l = keyLightDirection;
    PartLook g;
    g.values = {a.r,
                a.g,
                a.b,
                a.a,
                l.x,
                l.y,
                l.z,
                keyLightColor.r,
                keyLightColor.g,
                keyLightColor.b,
                clearColor.r,
                clearColor.g,
                clearColor.b,
                clearColor.a,
                cull ? 1.f : 0.f,
                mirror ? 1.f : 0.f};
    if (g == globals_) return false;
    globals_ = g;
    return true;
}

// A font atlas that gained glyphs is uploaded again, mipmaps and all: every text and control
// drawn from it is drawn anew, and nothing else (a speed's first "8" redraws the texts only).
void GlRenderer::damageChangedAtlases() {
    for (std::size_t f = 0; f < fonts_.size(); ++f) {
        const FontAtlas* atlas = fonts_[f].get();
        if (!atlas) continue;
        auto it = atlasTextures_.find(atlas);
        if (it != atlasTextures_.end() && it->second->revision == atlas->revision()) continue;
        for (const Text& t : texts_)
            if (std::size_t(t.font) == f) tracker_.damage(t.place);
        for (const Control& c : controls_)
            if (std::size_t(c.font) == f) tracker_.damage(c.place);
    }
}

// What to draw again: this frame's damage and that of every frame the buffer has not seen.
Damage GlRenderer::region(int bufferAge) const {
    Damage r;
    if (bufferAge <= 0 || bufferAge > historySize) {
        r.add(tracker_.screen());
        return r;
    }
    r.add(tracker_.damage());
    for (int i = 0; i + 1 < bufferAge; ++i) r.add(history_[std::size_t(i)]);
    return r;
}

// The text and interface vertices of what lies in the region, in one buffer for every pass.
void GlRenderer::buildText(const Damage& region, bool whole, const View& view) {
    for (auto& b : sceneText_) b.clear();
    for (auto& b : interfaceText_) b.clear();
    // Per batch, the region's rectangles its texts reach into: each is drawn under those only.
    std::array<unsigned, 4> reach{};
    auto reaches = [&](const PixelRect& place) {
        unsigned mask = 0, bit = 1;
        for (const PixelRect& r : region) mask |= r.intersects(place) ? bit : 0, bit <<= 1;
        return mask;
    };
    for (const Text& t : texts_)
        if (whole || region.intersects(t.place)) {
            sceneText_[std::size_t(t.font)].add(*t.layout, t.color, t.world, true);
            reach[std::size_t(t.font)] |= whole ? 0 : reaches(t.place);
        }
    FontAtlas& sans = font(Font::sans);
    TextBatch& panels = interfaceText_[std::size_t(Font::sans)];
    const float s = view.controlScale();
    // Rounded rectangles from the atlas's corner mask: four corners, four edges and a centre.
    auto rounded = [&](const ScreenRect& r, float radius, Color c) {
        radius = std::min({radius, r.width / 2, r.height / 2});
        const float wu = sans.whiteU(), wv = sans.whiteV();
        const float cu0 = sans.cornerU0(), cv0 = sans.cornerV0(), cu1 = sans.cornerU1(),
                    cv1 = sans.cornerV1();
        const float x0 = r.x, x1 = r.x + radius, x2 = r.x + r.width - radius, x3 = r.x + r.width;
        const float y0 = r.y, y1 = r.y + radius, y2 = r.y + r.height - radius, y3 = r.y + r.height;
        panels.addQuad(x1, y0, x2, y3, c, wu, wv, wu, wv);
        panels.addQuad(x0, y1, x1, y2, c, wu, wv, wu, wv);
        panels.addQuad(x2, y1, x3, y2, c, wu, wv, wu, wv);
        panels.addQuad(x1, y1, x0, y0, c, cu0, cv0, cu1, cv1);
        panels.addQuad(x2, y1, x3, y0, c, cu0, cv0, cu1, cv1);
        panels.addQuad(x2, y2, x3, y3, c, cu0, cv0, cu1, cv1);
        panels.addQuad(x1, y2, x0, y3, c, cu0, cv0, cu1, cv1);
    };
    for (const Control& c : controls_) {
        if (!whole && !region.intersects(c.place)) continue;
        const unsigned mask = whole ? 0 : reaches(c.place);
        if (c.button) reach[2 + std::size_t(Font::sans)] |= mask;
        if (c.layout) reach[2 + std::size_t(c.font)] |= mask;
        if (c.button) rounded(c.panel, 14 * s, c.panelColor);
        if (c.layout)
            interfaceText_[std::size_t(c.font)].add(*c.layout, c.color,
                                                    Mat4::translation({c.x, c.y, 0}), false);
    }
    textVertices_.clear();
    std::size_t k = 0;
    for (auto* group : {&sceneText_, &interfaceText_})
        for (std::size_t f = 0; f < group->size(); ++f, ++k) {
            const auto& v = (*group)[f].vertices();
            batches_[k] = {&font(Font(f)), int(textVertices_.size()), int(v.size()), reach[k]};
            textVertices_.insert(textVertices_.end(), v.begin(), v.end());
        }
    for (const Text& t : texts_) stats_.glyphs += int(t.layout->quads().size());
    for (const Control& c : controls_)
        if (c.layout) stats_.glyphs += int(c.layout->quads().size());
    if (textVertices_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    const std::size_t bytes = textVertices_.size() * sizeof(TextVertex);
    if (bytes > textVboSize_) {
        textVboSize_ = std::max(bytes, textVboSize_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textVboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), textVertices_.data());
}

void GlRenderer::scissor(const PixelRect& r) {
    if (r == scissor_) return;
    scissor_ = r;
    // The region is the unmirrored picture's; its pixels are drawn mirrored.
    const int x = mirror ? tracker_.screen().width() - r.x1 : r.x0;
    glScissor(x, r.y0, r.width(), r.height());
}

void GlRenderer::drawMeshes(const Scene& scene, const View& view, const Damage& region,
                            bool whole) {
    // The light for both programs, set once; each item takes the one for its picture or none.
    const Color a = scene.ambientLight;
    const Vec3 l = normalize(keyLightDirection);
    for (const MeshProgram* program : {&shaders_->plainMesh(), &shaders_->mesh()}) {
        glUseProgram(program->id);
        glUniform3f(program->ambient, a.r, a.g, a.b);
        glUniform3f(program->lightDirection, l.x, l.y, l.z);
        glUniform3f(program->lightColor, keyLightColor.r, keyLightColor.g, keyLightColor.b);
        if (program->texture >= 0) glUniform1i(program->texture, 0);
        glUniform1f(program->mirror, mirror ? -1.f : 1.f);
    }
    const MeshProgram* current = &shaders_->mesh();
    const unsigned white = textures().white();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindVertexArray(meshVao_);
    // Meshes are wound counter-clockwise seen from outside; a view that mirrors the scene's
    // right-handed frame turns that around on the screen, and so does a mirrored object.
    const bool viewMirrors = (linearDeterminant(view.view()) < 0) != mirror;
    unsigned bound = 0;
    int frontFace = -1;
    bool blending = false;
    for (const auto& [key, index] : order_) {
        const Item& it = items_[index];
        bool set = false;
        for (const PixelRect& rect : region) {
            if (!whole && !it.place.intersects(rect)) continue;
            // Hidden where this pass draws, though not everywhere it shows.
            if (!whole && cull &&
                occlusionMap_->hiddenWithin(mvp(it), it.shape->bounds, rect, view.width(),
                                            view.height())) {
                ++stats_.hiddenInPass;
                continue;
            }
            if (!set) {
                set = true;
                if (it.transparent && !blending) {
                    glEnable(GL_BLEND);
                    glDepthMask(GL_FALSE);
                    blending = true;
                }
                const MeshProgram* program =
                    it.texture == white ? &shaders_->plainMesh() : &shaders_->mesh();
                if (program != current) glUseProgram((current = program)->id);
                if (it.texture != bound && it.texture != white)
                    glBindTexture(GL_TEXTURE_2D, bound = it.texture);
                if (int(it.mirrored) != frontFace) {
                    frontFace = int(it.mirrored);
                    glFrontFace(viewMirrors != it.mirrored ? GL_CCW : GL_CW);
                }
                glUniform4fv(current->object, MeshProgram::objectRows, it.object);
                ++stats_.objects;
            }
            if (!whole) scissor(rect);
            drawItem(it, whole ? nullptr : &rect, view);
            if (whole) break;
        }
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// The item's triangles that can reach into rect (all of them without one): the runs whose box
// lands there, consecutive ones in one draw, in the mesh's own order.
void GlRenderer::drawItem(const Item& it, const PixelRect* rect, const View& view) {
    auto send = [&](std::uint32_t first, std::uint32_t end) {
        glDrawElements(GL_TRIANGLES, GLsizei(end - first), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::size_t(first) * 4));
        ++stats_.drawCalls;
        stats_.triangles += int((end - first) / 3);
    };
    const std::uint32_t first = it.firstIndex, end = it.firstIndex + it.indexCount;
    if (!rect || !cull || it.source->clusters.empty() || rect->contains(it.place)) {
        send(first, end);
        return;
    }
    const Mat4 m = mvp(it);
    std::uint32_t runFirst = 0, runEnd = 0;
    for (const MeshRange::Cluster& c : it.source->clusters) {
        const std::uint32_t a = std::max(first, c.firstIndex),
                            b = std::min(end, c.firstIndex + c.indexCount);
        if (a >= b) continue;
        PixelRect place;
        if (outsideView(m, c.bounds, view.width(), view.height(), place) ||
            !place.intersects(*rect)) {
            stats_.trianglesLeftOut += int((b - a) / 3);
            continue;
        }
        if (a != runEnd) {
            if (runEnd > runFirst) send(runFirst, runEnd);
            runFirst = a;
        }
        runEnd = b;
    }
    if (runEnd > runFirst) send(runFirst, runEnd);
}

void GlRenderer::drawText(const BatchRange& b, const Mat4& matrix, const Damage& region,
                          bool whole) {
    if (b.count == 0) return;
    const TextProgram& p = shaders_->text();
    glUseProgram(p.id);
    glUniformMatrix4fv(p.matrix, 1, GL_FALSE, matrix.m);
    glUniform1f(p.mirror, mirror ? -1.f : 1.f);
    glUniform1i(p.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    atlasTexture(*b.atlas);
    glBindVertexArray(textVao_);
    unsigned bit = 1;
    for (const PixelRect& rect : region) {
        if (whole || (b.rects & bit)) {
            if (!whole) scissor(rect);
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
            ++stats_.drawCalls;
        }
        if (whole) break;
        bit <<= 1;
    }
    glBindVertexArray(0);
}

// The region's rectangles (or the whole screen) drawn from nothing in one pass: each cleared,
// then every part that reaches into them in the order of a whole frame, under the scissor of
// each rectangle it reaches into, so the pixels in each are a whole frame's.
void GlRenderer::drawPass(const Scene& scene, const View& view, const Damage& region, bool whole) {
    stats_.passes = whole ? 1 : region.size();
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        scissor_ = {};
    }
    for (const PixelRect& rect : region) {
        if (!whole) scissor(rect);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (whole) break;
    }
    glEnable(GL_DEPTH_TEST);
    drawMeshes(scene, view, region, whole);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    for (std::size_t f = 0; f < 2; ++f) drawText(batches_[f], view.viewProjection(), region, whole);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glDisable(GL_DEPTH_TEST);
    const Mat4 ortho = Mat4::ortho(float(view.width()), float(view.height()));
    for (std::size_t f = 2; f < 4; ++f) drawText(batches_[f], ortho, region, whole);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!whole) glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::draw(const Scene& scene, const View& view, const SceneObject* pressedObject,
                      const SceneObject* pressedButton, int bufferAge) {
    const long uploadsBefore = textures_ ? textures_->uploads() : 0;
    stats_ = {};
    ++frames_;
    tracker_.begin(view.width(), view.height());
    items_.clear();
    order_.clear();
    texts_.clear();
    controls_.clear();
    if (std::memcmp(view.viewProjection().m, viewProjection_.m, sizeof viewProjection_.m) != 0 ||
        std::memcmp(view.view().m, viewMatrix_.m, sizeof viewMatrix_.m) != 0 ||
        view.width() != viewWidth_ || view.height() != viewHeight_) {
        viewProjection_ = view.viewProjection();
        viewMatrix_ = view.view();
        viewWidth_ = view.width();
        viewHeight_ = view.height();
        eyeWorld_ = transformPoint(inverse(view.view()), {0, 0, 0});
        ++viewStamp_;
    }
    visited_ = 0;
    for (const SceneObject* root : scene.roots()) collect(*root, nullptr, view, pressedObject);
    sequence_.resize(visited_);
    collectInterface(scene, view, pressedButton);
    hide(view);
    noteParts();
    tracker_.end();
    if (globalsChanged(scene) || damageAll_)
        tracker_.damageAll();
    else
        damageChangedAtlases();
    damageAll_ = false;
    stats_.textureUploads += int(textures().uploads() - uploadsBefore);
    // Textures whose owners are gone free their GPU copies now and then, and objects not seen
    // for as long are forgotten.
    if (frames_ % 600 == 0) {
        textures().collect();
        std::erase_if(nodes_, [&](const auto& n) { return frames_ - n.second->seen >= 600; });
    }

    const Damage& damage = tracker_.damage();
    shown_ = mirror ? damage.mirrored(view.width()) : damage;
    stats_.damagedPixels = damage.area();
    changed_ = shown_;
    changed_.reduce(mostRectangles);
    if (damage.empty()) return;
    drawn_ = region(bufferAge);
    drawn_.reduce(mostRectangles);
    for (std::size_t i = history_.size() - 1; i > 0; --i) history_[i] = history_[i - 1];
    history_[0] = damage;
    // Past half the screen, drawing all of it costs less than many pieces.
    const PixelRect screen = tracker_.screen();
    const bool whole = drawn_.area() * 2 > screen.area();
    if (whole) {
        drawn_.clear();
        drawn_.add(screen);
    }
    stats_.drawnPixels = drawn_.area();

    glViewport(0, 0, view.width(), view.height());
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (meshBuffersStale_) {
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(meshVertices_.size() * sizeof(MeshVertex)),
                     meshVertices_.data(), GL_STATIC_DRAW);
        glBindVertexArray(meshVao_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(meshIndices_.size() * sizeof(std::uint32_t)), meshIndices_.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        meshBuffersStale_ = false;
    }
    buildText(drawn_, whole, view);
    drawPass(scene, view, drawn_, whole);
    glEnable(GL_DEPTH_TEST);
}

Image GlRenderer::readPixels(int width, int height) const {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(std::size_t(width) * height * 4);
    std::vector<std::uint8_t> raw(img.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(img.rgba.data() + std::size_t(y) * row,
                    raw.data() + std::size_t(height - 1 - y) * row, row);
    return img;
}

}  // namespace cruscotto
