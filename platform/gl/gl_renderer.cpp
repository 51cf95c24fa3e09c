// The OpenGL renderer. One shader for meshes and one for text and interface quads; opaque
// objects are drawn sorted by texture and mesh to keep state changes few, transparent ones
// back to front, then 3D texts, then the interface on top.
#include "platform/gl/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/utf8.hpp"
#include "engine/view/picking.hpp"
#include "platform/gl/font_atlas.hpp"

namespace cruscotto {

namespace {

// Vertices come in world space, batched: colour and the unlit flag ride along per vertex.
const char* meshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aUnlit;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vUnlit;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vNormal = aNormal;
    vUv = aUv;
    vColor = aColor;
    vUnlit = aUnlit;
}
)";

// Pictures keep their rows top to bottom; meshes have v = 0 at the bottom.
const char* meshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vUnlit;
uniform sampler2D uTex;
uniform vec3 uAmbient;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uLightDir), 0.0);
    vec3 lit = base.rgb * (uAmbient * 0.62 + uLightColor * diffuse);
    vec3 unlit = base.rgb * mix(vec3(1.0), uAmbient, 0.35);
    fragColor = vec4(mix(lit, unlit, vUnlit), base.a);
}
)";

const char* textVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMatrix * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* textFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

unsigned compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
    }
    return s;
}

unsigned link(const std::string& header, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, header + vs, error);
    GLuint f = compile(GL_FRAGMENT_SHADER, header + fs, error);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok && error.empty()) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = log;
    }
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// Halves an image (box filter) until both edges fit the cap.
Image capped(const Image& in, int cap) {
    Image img = in;
    while (img.width > cap || img.height > cap) {
        int w = std::max(img.width / 2, 1), h = std::max(img.height / 2, 1);
        Image half;
        half.width = w;
        half.height = h;
        half.rgba.resize(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0, n = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            int sx = std::min(x * 2 + dx, img.width - 1);
                            int sy = std::min(y * 2 + dy, img.height - 1);
                            sum += img.rgba[(std::size_t(sy) * img.width + sx) * 4 + c];
                            ++n;
                        }
                    half.rgba[(std::size_t(y) * w + x) * 4 + c] = std::uint8_t(sum / n);
                }
        img = std::move(half);
    }
    return img;
}

Color brighter(Color c) {
    return {std::min(c.r * 1.25f + 0.06f, 1.0f), std::min(c.g * 1.25f + 0.06f, 1.0f),
            std::min(c.b * 1.25f + 0.06f, 1.0f), c.a};
}

}  // namespace

struct GlRenderer::BatchVertex {
    float x, y, z, nx, ny, nz, u, v, r, g, b, a, unlit;
};

struct GlRenderer::GpuTexture {
    std::weak_ptr<Texture> source;
    GLuint id = 0;
    std::uint64_t revision = 0;
};

struct GlRenderer::DrawItem {
    const MeshGeometry* geometry;
    GLuint texture;
    Mat4 model;
    float normal[9];
    Color color;
    bool transparent;
    bool unlit;
    float depth;
};

struct GlRenderer::TextVertex {
    float x, y, z, u, v, r, g, b, a;
};

GlRenderer::GlRenderer(MeshLibrary& meshes, FontFiles fonts, LogLine log)
    : meshes_(meshes), fontFiles_(std::move(fonts)), log_(std::move(log)) {
    gles_ = !epoxy_is_desktop_gl();
    std::string header =
        gles_ ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    std::string error;
    meshProgram_ = link(header, meshVertex, meshFragment, error);
    textProgram_ = link(header, textVertex, textFragment, error);
    if (!error.empty() && log_) log_("renderer: shader: " + error);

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
    glBindVertexArray(0);

    glGenVertexArrays(1, &batchVao_);
    glGenBuffers(1, &batchVbo_);
    glGenBuffers(1, &batchIbo_);
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIbo_);
    const int floats[5] = {3, 3, 2, 4, 1};
    for (int i = 0, offset = 0; i < 5; offset += floats[i], ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribPointer(GLuint(i), floats[i], GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                              reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
    }
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) maxTextureSize = std::min(maxTextureSize, int(maxSize));
}

GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &batchVao_);
    glDeleteBuffers(1, &batchVbo_);
    glDeleteBuffers(1, &batchIbo_);
    for (auto& [t, gt] : textures_) glDeleteTextures(1, &gt->id);
    for (auto& [a, t] : atlasTextures_) glDeleteTextures(1, &t.first);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &textVbo_);
    glDeleteVertexArrays(1, &textVao_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(textProgram_);
}

std::string GlRenderer::glVersion() const {
    const auto* v = glGetString(GL_VERSION);
    const auto* r = glGetString(GL_RENDERER);
    return std::string(v ? reinterpret_cast<const char*>(v) : "?") + " / " +
           (r ? reinterpret_cast<const char*>(r) : "?");
}

unsigned GlRenderer::texture(const TextureRef& t) {
    if (!t) return whiteTexture_;
    auto& slot = textures_[t.get()];
    // The same address may belong to a new texture once the old one is gone.
    if (slot && slot->source.lock() != t) {
        glDeleteTextures(1, &slot->id);
        slot.reset();
    }
    if (!slot) {
        slot = std::make_unique<GpuTexture>();
        slot->source = t;
        glGenTextures(1, &slot->id);
        slot->revision = ~std::uint64_t(0);
    }
    if (slot->revision != t->revision()) {
        const Image& image = t->image();
        slot->revision = t->revision();
        glBindTexture(GL_TEXTURE_2D, slot->id);
        bool good = image.width > 0 && image.height > 0 &&
                    image.rgba.size() == std::size_t(image.width) * image.height * 4;
        Image fitted = good && (image.width > maxTextureSize || image.height > maxTextureSize)
                           ? capped(image, maxTextureSize)
                           : Image{};
        const Image& up = fitted.width ? fitted : image;
        if (good) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, up.width, up.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, up.rgba.data());
        } else {
            const std::uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        glGenerateMipmap(GL_TEXTURE_2D);
        // One mip level per sample: the software rasteriser pays for the second one everywhere.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        ++stats_.textureUploads;
    }
    return slot->id;
}

FontAtlas& GlRenderer::font(const std::string& name) {
    const std::string& key = name == "segments" ? name : std::string("sans");
    auto& slot = fonts_[key];
    if (!slot) {
        const std::string& path = key == "segments" ? fontFiles_.segments : fontFiles_.sans;
        slot = std::make_unique<FontAtlas>(path, fontFiles_.sans, key == "segments");
        if (!slot->error().empty() && log_) log_("renderer: " + slot->error());
    }
    return *slot;
}

unsigned GlRenderer::atlasTexture(FontAtlas& atlas) {
    auto& [id, revision] = atlasTextures_[&atlas];
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    if (revision != atlas.revision()) {
        revision = atlas.revision();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        ++stats_.textureUploads;
    }
    return id;
}

void GlRenderer::addText(std::vector<TextVertex>& out, FontAtlas& atlas, const std::string& text,
                         const std::string& align, float lineSize, Color color,
                         const Mat4& transform, bool flat) {
    if (text.empty() || atlas.lineHeight() <= 0) return;
    std::u32string chars = utf8::decode(text);
    std::vector<std::u32string_view> lines;
    std::u32string_view all(chars);
    for (size_t start = 0;;) {
        size_t end = all.find(U'\n', start);
        lines.push_back(all.substr(start, end == all.npos ? all.npos : end - start));
        if (end == all.npos) break;
        start = end + 1;
    }
    const float lh = atlas.lineHeight();
    const float scale = lineSize / lh;
    // The block is centred vertically on the origin.
    float baseline = float(lines.size()) * lh / 2 - atlas.ascender();
    for (auto line : lines) {
        float width = 0;
        for (char32_t c : line) width += atlas.glyph(c).advance;
        float pen = align == "left" ? 0 : align == "right" ? -width : -width / 2;
        for (char32_t c : line) {
            const Glyph& g = atlas.glyph(c);
            if (g.width > 0) {
                float x0 = (pen + g.left) * scale, x1 = x0 + g.width * scale;
                float y1 = (baseline + g.top) * scale, y0 = y1 - g.height * scale;
                // 3D texts lie in the object's x-z plane facing +y, lines reading along +x with
                // their tops toward -z; interface texts stand in the screen's x-y plane.
                auto at = [&](float x, float y) {
                    return transformPoint(transform, flat ? Vec3{x, 0, -y} : Vec3{x, y, 0});
                };
                Vec3 p[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
                float uv[4][2] = {{g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}, {g.u0, g.v0}};
                for (int k : {0, 1, 2, 0, 2, 3})
                    out.push_back({p[k].x, p[k].y, p[k].z, uv[k][0], uv[k][1], color.r, color.g,
                                   color.b, color.a});
                ++stats_.glyphs;
            }
            pen += g.advance;
        }
        baseline -= lh;
    }
}

void GlRenderer::collect(const SceneObject& o, const Mat4& parent, const View& view,
                         const SceneObject* pressed, std::vector<DrawItem>& items) {
    if (!o.activeSelf()) return;
    Mat4 world = parent * Mat4::trs(o.localPosition(), o.localRotation(), o.localScale());
    if (auto* r = o.renderer(); r && !r->mesh.primitive.empty()) {
        if (!knownPrimitive(r->mesh.primitive)) {
            if (!unknownPrimitivesLogged_[r->mesh.primitive] && log_)
                log_("renderer: unknown mesh primitive \"" + r->mesh.primitive + "\" on \"" +
                     o.name() + "\"");
            unknownPrimitivesLogged_[r->mesh.primitive] = true;
        } else {
            const MeshGeometry& g = meshes_.get(r->mesh);
            DrawItem item{};
            item.geometry = &g;
            item.texture = texture(r->material.mainTexture);
            item.model = world;
            Mat4 inv = inverse(world);
            for (int row = 0; row < 3; ++row)
                for (int c = 0; c < 3; ++c) item.normal[c * 3 + row] = inv.at(c, row);
            item.color = &o == pressed ? brighter(r->material.color) : r->material.color;
            item.transparent = r->material.transparent || item.color.a < 1;
            item.unlit = r->material.unlit;
            item.depth =
                transformPoint(view.view(), {world.at(0, 3), world.at(1, 3), world.at(2, 3)}).z;
            items.push_back(item);
            ++stats_.objects;
        }
    }
    if (auto* t = o.textMesh(); t && !t->text.empty()) {
        FontAtlas& atlas = font(t->style.font);
        addText(sceneText_[&atlas], atlas, t->text, t->style.align, t->style.size, t->style.color,
                world, true);
    }
    for (auto* child : o.children()) collect(*child, world, view, pressed, items);
}

void GlRenderer::drawItems(std::vector<DrawItem>& items, const Scene& scene, const View& view) {
    auto opaqueEnd = std::partition(items.begin(), items.end(),
                                    [](const DrawItem& d) { return !d.transparent; });
    // Opaque: by texture (one draw call each), near to far within one, so that the depth test
    // spares the rasteriser what is hidden (the software renderer pays per pixel).
    std::sort(items.begin(), opaqueEnd, [](const DrawItem& a, const DrawItem& b) {
        return a.texture != b.texture ? a.texture < b.texture : a.depth < b.depth;
    });
    std::stable_sort(opaqueEnd, items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    // Every object's vertices go into one buffer in world space; a run of objects with the same
    // texture (and the same blending) is one draw call.
    struct Run {
        GLuint texture;
        std::size_t first, count;
        bool transparent;
    };
    std::vector<Run> runs;
    batchVertices_.clear();
    batchIndices_.clear();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const MeshGeometry& g = *it->geometry;
        bool transparent = it >= opaqueEnd;
        if (runs.empty() || runs.back().texture != it->texture ||
            runs.back().transparent != transparent)
            runs.push_back({it->texture, batchIndices_.size(), 0, transparent});
        const auto base = std::uint32_t(batchVertices_.size());
        const Mat4& m = it->model;
        const float* n = it->normal;
        const Color c = it->color;
        const float unlit = it->unlit ? 1.f : 0.f;
        for (const MeshVertex& v : g.vertices) {
            BatchVertex out;
            out.x = m.m[0] * v.px + m.m[4] * v.py + m.m[8] * v.pz + m.m[12];
            out.y = m.m[1] * v.px + m.m[5] * v.py + m.m[9] * v.pz + m.m[13];
            out.z = m.m[2] * v.px + m.m[6] * v.py + m.m[10] * v.pz + m.m[14];
            out.nx = n[0] * v.nx + n[3] * v.ny + n[6] * v.nz;
            out.ny = n[1] * v.nx + n[4] * v.ny + n[7] * v.nz;
            out.nz = n[2] * v.nx + n[5] * v.ny + n[8] * v.nz;
            out.u = v.u;
            out.v = v.v;
            out.r = c.r, out.g = c.g, out.b = c.b, out.a = c.a;
            out.unlit = unlit;
            batchVertices_.push_back(out);
        }
        // A mirrored object (one negative scale) turns its winding around.
        if (linearDeterminant(m) >= 0) {
            for (std::uint32_t i : g.indices) batchIndices_.push_back(base + i);
        } else {
            for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3)
                batchIndices_.insert(
                    batchIndices_.end(),
                    {base + g.indices[t], base + g.indices[t + 2], base + g.indices[t + 1]});
        }
        runs.back().count += g.indices.size();
    }

    glUseProgram(meshProgram_);
    auto loc = [&](const char* name) { return glGetUniformLocation(meshProgram_, name); };
    glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, view.viewProjection().m);
    Color a = scene.ambientLight;
    glUniform3f(loc("uAmbient"), a.r, a.g, a.b);
    Vec3 l = normalize(keyLightDirection);
    glUniform3f(loc("uLightDir"), l.x, l.y, l.z);
    glUniform3f(loc("uLightColor"), keyLightColor.r, keyLightColor.g, keyLightColor.b);
    glUniform1i(loc("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    // Meshes are wound counter-clockwise seen from outside; a view that mirrors the scene's
    // right-handed frame turns that around on the screen.
    glFrontFace(linearDeterminant(view.view()) < 0 ? GL_CCW : GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batchVertices_.size() * sizeof(BatchVertex)),
                 batchVertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batchIndices_.size() * sizeof(std::uint32_t)),
                 batchIndices_.data(), GL_STREAM_DRAW);
    for (const Run& r : runs) {
        if (r.transparent) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        }
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawElements(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(r.first * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
    }
    stats_.vertices = int(batchVertices_.size());
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::drawText(const std::vector<TextVertex>& vertices, FontAtlas& atlas,
                          const Mat4& matrix) {
    if (vertices.empty()) return;
    glUseProgram(textProgram_);
    glUniformMatrix4fv(glGetUniformLocation(textProgram_, "uMatrix"), 1, GL_FALSE, matrix.m);
    glUniform1i(glGetUniformLocation(textProgram_, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    atlasTexture(atlas);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(TextVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    glBindVertexArray(0);
    ++stats_.drawCalls;
}

void GlRenderer::drawInterface(const Scene& scene, const View& view,
                               const SceneObject* pressedButton) {
    FontAtlas& sans = font("sans");
    auto& panels = interfaceText_[&sans];
    const float s = view.controlScale();
    auto solid = [&](float x0, float y0, float x1, float y1, Color c, float u0, float v0, float u1,
                     float v1) {
        TextVertex q[4] = {{x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a},
                           {x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a},
                           {x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a},
                           {x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a}};
        for (int k : {0, 1, 2, 0, 2, 3}) panels.push_back(q[k]);
    };
    // Rounded rectangles from the atlas's corner mask: four corners, four edges and a centre.
    auto rounded = [&](const ScreenRect& r, float radius, Color c) {
        radius = std::min({radius, r.width / 2, r.height / 2});
        float wu = sans.whiteU(), wv = sans.whiteV();
        float cu0 = sans.cornerU0(), cv0 = sans.cornerV0(), cu1 = sans.cornerU1(),
              cv1 = sans.cornerV1();
        float x0 = r.x, x1 = r.x + radius, x2 = r.x + r.width - radius, x3 = r.x + r.width;
        float y0 = r.y, y1 = r.y + radius, y2 = r.y + r.height - radius, y3 = r.y + r.height;
        solid(x1, y0, x2, y3, c, wu, wv, wu, wv);
        solid(x0, y1, x1, y2, c, wu, wv, wu, wv);
        solid(x2, y1, x3, y2, c, wu, wv, wu, wv);
        solid(x1, y1, x0, y0, c, cu0, cv0, cu1, cv1);
        solid(x2, y1, x3, y0, c, cu0, cv0, cu1, cv1);
        solid(x2, y2, x3, y3, c, cu0, cv0, cu1, cv1);
        solid(x1, y2, x0, y3, c, cu0, cv0, cu1, cv1);
    };
    for (auto* o : scene.objects()) {
        if (!o->activeInHierarchy()) continue;
        if (auto* b = o->button()) {
            ScreenRect r = view.placeControl(b->x, b->y, b->width, b->height);
            bool down = o == pressedButton;
            rounded(r, 14 * s,
                    down ? Color{0.26f, 0.32f, 0.40f, 0.92f} : Color{0.10f, 0.12f, 0.15f, 0.80f});
            if (!b->caption.empty()) {
                Mat4 at = Mat4::translation({r.x + r.width / 2, r.y + r.height / 2, 0});
                addText(panels, sans, b->caption, "center", b->captionSize * s,
                        Color{0.92f, 0.94f, 0.96f, 1}, at, false);
            }
        }
        if (auto* l = o->label(); l && !l->text.empty()) {
            FontAtlas& atlas = font(l->style.font);
            ScreenRect p = view.placeControl(l->x, l->y, 0, 0);
            addText(interfaceText_[&atlas], atlas, l->text, l->style.align, l->style.size * s,
                    l->style.color, Mat4::translation({p.x, p.y, 0}), false);
        }
    }
    glDisable(GL_DEPTH_TEST);
    Mat4 ortho = Mat4::ortho(float(view.width()), float(view.height()));
    // Panels and captions share the sans atlas, so they go out first, in order.
    drawText(panels, sans, ortho);
    for (auto& [atlas, vertices] : interfaceText_)
        if (atlas != &sans) drawText(vertices, *atlas, ortho);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderer::draw(const Scene& scene, const View& view, const SceneObject* pressedObject,
                      const SceneObject* pressedButton) {
    stats_ = {};
    ++frames_;
    glViewport(0, 0, view.width(), view.height());
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (auto& [a, v] : sceneText_) v.clear();
    for (auto& [a, v] : interfaceText_) v.clear();
    std::vector<DrawItem> items;
    items.reserve(512);
    for (auto* root : scene.roots()) collect(*root, Mat4{}, view, pressedObject, items);
    drawItems(items, scene, view);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    for (auto& [atlas, vertices] : sceneText_) drawText(vertices, *atlas, view.viewProjection());
    glDisable(GL_POLYGON_OFFSET_FILL);
    drawInterface(scene, view, pressedButton);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // Textures whose owners are gone free their GPU copies now and then.
    if (frames_ % 600 == 0) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second->source.expired()) {
                glDeleteTextures(1, &it->second->id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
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
