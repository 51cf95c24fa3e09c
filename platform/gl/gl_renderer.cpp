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
#include "platform/gl/occlusion_map.hpp"
#include "platform/gl/texture_cache.hpp"

namespace cruscotto {

namespace {

Color brighter(Color c) {
    return {std::min(c.r * 1.25f + 0.06f, 1.0f), std::min(c.g * 1.25f + 0.06f, 1.0f),
            std::min(c.b * 1.25f + 0.06f, 1.0f), c.a};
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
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

// Clip-space test of a box: outside when all eight corners lie beyond one of the six planes.
bool outsideView(const Mat4& mvp, const Bounds& b) {
    int beyond[6] = {};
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
    }
    for (int n : beyond)
        if (n == 8) return true;
    return false;
}

}  // namespace

struct GlRenderer::MeshRange {
    std::uint32_t firstIndex = 0, indexCount = 0;
};

// What the renderer keeps of a renderer record: its mesh's place in the buffers and its bounds.
struct GlRenderer::Shape {
    const MeshRange* range = nullptr;  // none for an unknown or empty mesh
    Bounds bounds;
    bool box = false;  // fills its bounds: it hides what lies behind it
};

struct GlRenderer::Item {
    const Shape* shape;
    unsigned texture;
    bool transparent, mirrored;
    float depth;
    float object[MeshProgram::objectRows * 4];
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

FontAtlas& GlRenderer::font(const std::string& name) {
    return font(name == "segments" ? Font::segments : Font::sans);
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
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
    slot->box = r.mesh.primitive == "box";
    if (g.indices.empty()) return *slot;
    auto& range = ranges_[&g];
    if (!range) {
        range = std::make_unique<MeshRange>();
        const auto base = std::uint32_t(meshVertices_.size());
        range->firstIndex = std::uint32_t(meshIndices_.size());
        range->indexCount = std::uint32_t(g.indices.size());
        meshVertices_.insert(meshVertices_.end(), g.vertices.begin(), g.vertices.end());
        for (std::uint32_t i : g.indices) meshIndices_.push_back(base + i);
        meshBuffersStale_ = true;
    }
    slot->range = range.get();
    return *slot;
}

TextLayout& GlRenderer::layout(const void* owner, FontAtlas& atlas, const std::string& text,
                               TextAlign align, float size) {
    TextLayout& l = layouts_[owner];
    if (l.update(atlas, text, align, size)) ++stats_.layouts;
    return l;
}

TextBatch& GlRenderer::batch(std::vector<std::pair<FontAtlas*, TextBatch>>& batches,
                             FontAtlas& atlas) {
    for (auto& [a, b] : batches)
        if (a == &atlas) return b;
    return batches.emplace_back(&atlas, TextBatch{}).second;
}

void GlRenderer::collect(const SceneObject& o, const Mat4& parent, const View& view,
                         const SceneObject* pressed) {
    if (!o.activeSelf()) return;
    const Mat4 world = parent * Mat4::trs(o.localPosition(), o.localRotation(), o.localScale());
    if (const Renderer* r = o.renderer(); r && !r->mesh.primitive.empty()) {
        const Shape& s = shape(*r, o);
        const Mat4 mvp = view.viewProjection() * world;
        // Uploaded whether drawn or not, so a texture that comes into view (a far face turning
        // to the front, a panel sliding in) is not decoded in the frame that shows it.
        const unsigned texture = textures().get(r->material.mainTexture);
        if (s.range && cull && outsideView(mvp, s.bounds)) {
            ++stats_.culled;
        } else if (s.range) {
            Item& item = items_.emplace_back();
            item.shape = &s;
            item.texture = texture;
            const Color c = &o == pressed ? brighter(r->material.color) : r->material.color.get();
            item.transparent = r->material.transparent || c.a < 1;
            item.mirrored = linearDeterminant(world) < 0;
            std::memcpy(item.object, mvp.m, sizeof mvp.m);
            // The normal matrix, the inverse's transpose: its columns are the inverse's rows.
            const Mat4 inv = inverse(world);
            for (int col = 0; col < 3; ++col) {
                for (int row = 0; row < 3; ++row)
                    item.object[16 + col * 4 + row] = inv.at(col, row);
                item.object[16 + col * 4 + 3] = 0;
            }
            item.object[19] = r->material.unlit ? 1.f : 0.f;
            const float rgba[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(item.object + 28, rgba, sizeof rgba);
            const Vec3 centre = transformPoint(world, (s.bounds.min + s.bounds.max) * 0.5f);
            item.depth = transformPoint(view.view(), centre).z;
        }
    }
    if (const TextMesh* t = o.textMesh(); t && !t->text->empty()) {
        FontAtlas& atlas = font(t->style.font);
        const TextLayout& l = layout(t, atlas, t->text, textAlign(t->style.align), t->style.size);
        batch(sceneText_, atlas).add(l, t->style.color, world, true);
        stats_.glyphs += int(l.quads().size());
    }
    for (const SceneObject* child : o.children()) collect(*child, world, view, pressed);
}

void GlRenderer::drawItems(const Scene& scene, const View& view) {
    if (meshBuffersStale_) {
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(meshVertices_.size() * sizeof(MeshVertex)),
                     meshVertices_.data(), GL_STATIC_DRAW);
        glBindVertexArray(meshVao_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(meshIndices_.size() * sizeof(std::uint32_t)), meshIndices_.data(),
                     GL_STATIC_DRAW);
        meshBuffersStale_ = false;
    }
    // What big opaque boxes hide is not drawn (the carousel's far faces).
    occlusionMap_->clear();
    for (const Item& it : items_)
        if (it.shape->box && !it.transparent) occlusionMap_->addOccluder(mvp(it), it.shape->bounds);
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (cull && occlusionMap_->hidden(mvp(it), it.shape->bounds))
            ++stats_.hidden;
        else
            order_.emplace_back(it.transparent ? -it.depth : it.depth, i);
    }
    // Opaque first, near to far; then transparent, far to near (their keys are negated depths).
    std::sort(order_.begin(), order_.end(), [&](const auto& a, const auto& b) {
        const bool ta = items_[a.second].transparent, tb = items_[b.second].transparent;
        if (ta != tb) return tb;
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });

    const MeshProgram& p = shaders_->mesh();
    glUseProgram(p.id);
    const Color a = scene.ambientLight;
    glUniform3f(p.ambient, a.r, a.g, a.b);
    const Vec3 l = normalize(keyLightDirection);
    glUniform3f(p.lightDirection, l.x, l.y, l.z);
    glUniform3f(p.lightColor, keyLightColor.r, keyLightColor.g, keyLightColor.b);
    glUniform1i(p.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindVertexArray(meshVao_);
    // Meshes are wound counter-clockwise seen from outside; a view that mirrors the scene's
    // right-handed frame turns that around on the screen, and so does a mirrored object.
    const bool viewMirrors = linearDeterminant(view.view()) < 0;
    unsigned bound = 0;
    int frontFace = -1;
    bool blending = false;
    for (const auto& [key, index] : order_) {
        const Item& it = items_[index];
        if (it.transparent && !blending) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        if (it.texture != bound) glBindTexture(GL_TEXTURE_2D, bound = it.texture);
        if (int(it.mirrored) != frontFace) {
            frontFace = int(it.mirrored);
            glFrontFace(viewMirrors != it.mirrored ? GL_CCW : GL_CW);
        }
        glUniform4fv(p.object, MeshProgram::objectRows, it.object);
        const MeshRange& range = *it.shape->range;
        glDrawElements(GL_TRIANGLES, GLsizei(range.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::size_t(range.firstIndex) * 4));
        ++stats_.drawCalls;
        ++stats_.objects;
        stats_.triangles += int(range.indexCount / 3);
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::drawText(const TextBatch& b, FontAtlas& atlas, const Mat4& matrix) {
    if (b.empty()) return;
    const TextProgram& p = shaders_->text();
    glUseProgram(p.id);
    glUniformMatrix4fv(p.matrix, 1, GL_FALSE, matrix.m);
    glUniform1i(p.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    atlasTexture(atlas);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    const std::size_t bytes = b.vertices().size() * sizeof(TextVertex);
    if (bytes > textVboSize_) {
        textVboSize_ = std::max(bytes, textVboSize_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textVboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), b.vertices().data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.vertices().size()));
    glBindVertexArray(0);
    ++stats_.drawCalls;
}

void GlRenderer::collectInterface(const Scene& scene, const View& view,
                                  const SceneObject* pressedButton) {
    FontAtlas& sans = font(Font::sans);
    // Panels and captions share the sans atlas, so they go first, in scene order.
    TextBatch& panels = batch(interfaceText_, sans);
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
    for (const SceneObject* o : scene.objects()) {
        if (!o->activeInHierarchy()) continue;
        if (const InterfaceButton* b = o->button()) {
            const ScreenRect r = view.placeControl(b->x, b->y, b->width, b->height);
            const bool down = o == pressedButton;
            rounded(r, 14 * s,
                    down ? Color{0.26f, 0.32f, 0.40f, 0.92f} : Color{0.10f, 0.12f, 0.15f, 0.80f});
            if (!b->caption->empty()) {
                const TextLayout& l =
                    layout(b, sans, b->caption, TextAlign::center, b->captionSize * s);
                panels.add(l, Color{0.92f, 0.94f, 0.96f, 1},
                           Mat4::translation({r.x + r.width / 2, r.y + r.height / 2, 0}), false);
                stats_.glyphs += int(l.quads().size());
            }
        }
        if (const UiLabel* label = o->label(); label && !label->text->empty()) {
            FontAtlas& atlas = font(label->style.font);
            const ScreenRect p = view.placeControl(label->x, label->y, 0, 0);
            const TextLayout& l = layout(label, atlas, label->text, textAlign(label->style.align),
                                         label->style.size * s);
            batch(interfaceText_, atlas)
                .add(l, label->style.color, Mat4::translation({p.x, p.y, 0}), false);
            stats_.glyphs += int(l.quads().size());
        }
    }
}

void GlRenderer::draw(const Scene& scene, const View& view, const SceneObject* pressedObject,
                      const SceneObject* pressedButton) {
    const long uploadsBefore = textures_ ? textures_->uploads() : 0;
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

    items_.clear();
    order_.clear();
    for (auto& [atlas, b] : sceneText_) b.clear();
    for (auto& [atlas, b] : interfaceText_) b.clear();
    for (const SceneObject* root : scene.roots()) collect(*root, Mat4{}, view, pressedObject);
    drawItems(scene, view);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    for (auto& [atlas, b] : sceneText_) drawText(b, *atlas, view.viewProjection());
    glDisable(GL_POLYGON_OFFSET_FILL);

    collectInterface(scene, view, pressedButton);
    glDisable(GL_DEPTH_TEST);
    const Mat4 ortho = Mat4::ortho(float(view.width()), float(view.height()));
    for (auto& [atlas, b] : interfaceText_) drawText(b, *atlas, ortho);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    stats_.textureUploads += int(textures().uploads() - uploadsBefore);
    // Textures whose owners are gone free their GPU copies now and then.
    if (frames_ % 600 == 0) textures().collect();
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
