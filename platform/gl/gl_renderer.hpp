#pragma once
// Draws the scene with OpenGL 3.3 core or OpenGL ES 3 (through libepoxy, in whatever context
// is current): primitive meshes, one material per object (colour x main texture, lit by the
// scene's ambient colour and one soft key light, or unlit; opaque or transparent), 3D texts,
// interface buttons and labels with FreeType. Meshes stay in GPU buffers from their first frame
// on; texts are laid out again only when they change; what lies outside the view is not drawn.
// Given the age of the back buffer's pixels, only the screen's damage (where parts changed since
// the frames the buffer holds) is drawn again, as at most three rectangles in one pass under
// their scissors. The picture can be drawn mirrored left to right. One renderer per GL context.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "engine/view/view.hpp"
#include "platform/gl/damage.hpp"
#include "platform/gl/damage_tracker.hpp"
#include "platform/gl/text_layout.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

struct Coverage;
class FontAtlas;
class GlShaders;
class OcclusionMap;
class TextureCache;
class TextureUploader;

struct FontFiles {
    std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string segments = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf";
};

struct DrawStats {
    int drawCalls = 0;
    int objects = 0;       // meshes drawn
    int culled = 0;        // meshes outside the view, not drawn
    int hidden = 0;        // meshes wholly behind big opaque boxes, not drawn
    int hiddenInPass = 0;  // draws left out of a rectangle where big opaque boxes hide them
    int glyphs = 0;
    int triangles = 0;
    int trianglesLeftOut = 0;  // of drawn meshes, where they cannot reach into a rectangle
    int textureUploads = 0;
    int layouts = 0;                 // texts laid out anew
    int passes = 0;                  // rectangles drawn again (1 for the whole screen)
    std::int64_t damagedPixels = 0;  // changed since the frame before
    std::int64_t drawnPixels = 0;    // drawn again (the damage of every frame the buffer lacks)
};

class GlRenderer final {
public:
    using LogLine = std::function<void(std::string_view)>;

    GlRenderer(MeshLibrary& meshes, FontFiles fonts, LogLine log);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws into the bound framebuffer at the view's size. The pressed object and button, when
    // given, are drawn a little brighter, so a touch shows within its frame. bufferAge: how many
    // drawn frames ago the framebuffer's pixels were drawn by this renderer (1: the frame
    // before), so only what changed since is drawn again; 0 draws everything.
    void draw(const Scene& scene, const View& view, const SceneObject* pressedObject = nullptr,
              const SceneObject* pressedButton = nullptr, int bufferAge = 0);
    // What changed on the screen since the frame drawn before this one: what to show anew.
    // Empty when nothing did; then nothing was drawn either.
    const Damage& damage() const { return shown_; }
    // The same as at most mostRectangles rectangles: what the window is to show anew.
    const Damage& changed() const { return changed_; }
    static constexpr int mostRectangles = 3;
    // The next draw shows everything anew, as after the window lost what it showed.
    void damageAll() { damageAll_ = true; }
    const DrawStats& stats() const { return stats_; }

    // The bound framebuffer's pixels, rows top to bottom (as Image keeps them).
    Image readPixels(int width, int height) const;

    // Texture edge cap; larger pictures are scaled down on upload. Read when the first texture
    // is drawn.
    int maxTextureSize = 2048;
    Color clearColor{0.035f, 0.04f, 0.05f, 1};
    // Toward the light, in world space: above the dashboard, from the upper left of the screen.
    Vec3 keyLightDirection{-0.35f, 0.85f, -0.4f};
    Color keyLightColor{0.55f, 0.55f, 0.52f, 1};
    // Leaves out what lies outside the view or wholly behind big opaque boxes; off, everything
    // is sent (for comparing the two).
    bool cull = true;
    // Draws the picture mirrored left to right, for a reflector on the windscreen: what the view
    // puts at pixel column x shows at width - 1 - x, texts and the interface included. damage()
    // and readPixels() are the mirrored picture's, as the window shows it; the view and picking
    // stay the unmirrored one's.
    bool mirror = false;
    // Leaves out the cells of a transparent plane where its picture is wholly transparent (the
    // skin's frame around the carousel); off, the whole plane is drawn (for comparing the two).
    bool trim = true;

    std::string glVersion() const;

private:
    enum class Font { sans, segments };
    struct MeshRange;
    struct Shape;
    struct Node;
    struct Item;
    struct Text;
    struct Control;
    struct AtlasTexture;
    // A text batch's vertices within the text buffer.
    struct BatchRange {
        FontAtlas* atlas = nullptr;
        int first = 0, count = 0;
        unsigned rects = 0;  // bit k: it reaches into the drawn region's rectangle k
    };

    TextureCache& textures();
    FontAtlas& font(Font f);
    static Font fontOf(const std::string& name);
    unsigned atlasTexture(FontAtlas& atlas);
    const Shape& shape(const Renderer& r, const SceneObject& o);
    const MeshRange& range(const MeshGeometry& g);
    void chooseDetail(Node& n, float pixelsPerUnit, Vec3 eye);
    const MeshRange* trimmed(const Shape& s, std::uint64_t version, const Coverage& c);
    TextLayout& layout(const void* owner, FontAtlas& atlas, const std::string& text,
                       TextAlign align, float size);
    Node& node(const SceneObject& o);
    void collect(const SceneObject& o, const Node* parent, const View& view,
                 const SceneObject* pressed);
    void collectInterface(const Scene& scene, const View& view, const SceneObject* pressedButton);
    void hide(const View& view);
    void noteParts();
    bool globalsChanged(const Scene& scene);
    void damageChangedAtlases();
    Damage region(int bufferAge) const;
    void buildText(const Damage& region, bool whole, const View& view);
    void drawPass(const Scene& scene, const View& view, const Damage& region, bool whole);
    void drawMeshes(const Scene& scene, const View& view, const Damage& region, bool whole);
    void scissor(const PixelRect& r);
    static Mat4 mvp(const Item& it);
    void drawItem(const Item& it, const PixelRect* rect, const View& view);
    void drawText(const BatchRange& batch, const Mat4& matrix, const Damage& region, bool whole);

    MeshLibrary& meshes_;
    FontFiles fontFiles_;
    LogLine log_;
    DrawStats stats_;
    bool gles_ = false;
    std::unique_ptr<GlShaders> shaders_;
    std::unique_ptr<TextureUploader> uploader_;
    std::unique_ptr<TextureCache> textures_;
    long frames_ = 0;

    // Every mesh's vertices and indices, in one pair of GPU buffers.
    unsigned meshVao_ = 0, meshVbo_ = 0, meshIbo_ = 0;
    std::vector<MeshVertex> meshVertices_;
    std::vector<std::uint32_t> meshIndices_;
    bool meshBuffersStale_ = false;
    std::unordered_map<const MeshGeometry*, std::unique_ptr<MeshRange>> ranges_;
    std::unordered_map<const Renderer*, std::unique_ptr<Shape>> shapes_;
    // Planes without their picture's wholly transparent cells, by picture version.
    std::map<std::pair<const Shape*, std::uint64_t>, std::unique_ptr<MeshRange>> trims_;

    // Every object seen lately, and the view their matrices were made for.
    std::unordered_map<const SceneObject*, std::unique_ptr<Node>> nodes_;
    std::vector<Node*> sequence_;  // in the order the last frame visited them
    std::size_t visited_ = 0;
    std::uint64_t stamps_ = 0, viewStamp_ = 0;
    Mat4 viewProjection_, viewMatrix_;
    Vec3 eyeWorld_;
    int viewWidth_ = 0, viewHeight_ = 0;
    // The boxes the occlusion map was made from (matrix and bounds, 22 floats each).
    std::vector<float> occluders_, mapOccluders_;
    std::uint64_t mapStamp_ = 0;

    // This frame's meshes, texts and controls, kept to reuse their memory.
    std::vector<Item> items_;
    std::vector<std::pair<float, std::uint32_t>> order_;
    std::vector<Text> texts_;
    std::vector<Control> controls_;
    std::unique_ptr<OcclusionMap> occlusionMap_;

    // Where each part showed in the frame drawn last, the damage of the frames before it (the
    // newest first) and what lit the whole screen.
    DamageTracker tracker_;
    static constexpr int historySize = 4;
    std::array<Damage, historySize> history_;
    PartLook globals_;
    bool damageAll_ = true;
    Damage shown_;  // the damage in the pixels drawn (mirrored or not)
    Damage changed_, drawn_;
    PixelRect scissor_;

    std::array<std::unique_ptr<FontAtlas>, 2> fonts_;
    std::unordered_map<const FontAtlas*, std::unique_ptr<AtlasTexture>> atlasTextures_;
    std::unordered_map<const void*, TextLayout> layouts_;
    // Per font, in a fixed order: the 3D texts, then the interface (panels go with the sans).
    std::array<TextBatch, 2> sceneText_, interfaceText_;
    std::array<BatchRange, 4> batches_;
    std::vector<TextVertex> textVertices_;
    unsigned textVao_ = 0, textVbo_ = 0;
    std::size_t textVboSize_ = 0;
};

}  // namespace cruscotto
