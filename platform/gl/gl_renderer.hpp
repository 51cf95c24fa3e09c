#pragma once
// Draws the scene with OpenGL 3.3 core or OpenGL ES 3 (through libepoxy, in whatever context
// is current): primitive meshes, one material per object (colour x main texture, lit by the
// scene's ambient colour and one soft key light, or unlit; opaque or transparent), 3D texts,
// interface buttons and labels with FreeType. Textures are uploaded once per revision and
// scaled down past a size cap. One renderer per GL context.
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
#include "platform/texture.hpp"

namespace cruscotto {

class FontAtlas;

struct FontFiles {
    std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string segments = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf";
};

struct DrawStats {
    int drawCalls = 0;
    int objects = 0;
    int glyphs = 0;
    int vertices = 0;
    int textureUploads = 0;
};

class GlRenderer final {
public:
    using LogLine = std::function<void(std::string_view)>;

    GlRenderer(MeshLibrary& meshes, FontFiles fonts, LogLine log);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws into the bound framebuffer at the view's size. The pressed object and button, when
    // given, are drawn a little brighter, so a touch shows within its frame.
    void draw(const Scene& scene, const View& view, const SceneObject* pressedObject = nullptr,
              const SceneObject* pressedButton = nullptr);
    const DrawStats& stats() const { return stats_; }

    // The bound framebuffer's pixels, rows top to bottom (as Image keeps them).
    Image readPixels(int width, int height) const;

    // Texture edge cap; larger pictures are scaled down on upload.
    int maxTextureSize = 2048;
    Color clearColor{0.035f, 0.04f, 0.05f, 1};
    // Toward the light, in world space: above the dashboard, from the upper left of the screen.
    Vec3 keyLightDirection{-0.35f, 0.85f, -0.4f};
    Color keyLightColor{0.55f, 0.55f, 0.52f, 1};

    std::string glVersion() const;

private:
    struct BatchVertex;
    struct GpuTexture;
    struct DrawItem;
    struct TextVertex;

    unsigned texture(const TextureRef& t);
    unsigned atlasTexture(FontAtlas& atlas);
    FontAtlas& font(const std::string& name);
    void collect(const SceneObject& o, const Mat4& parent, const View& view,
                 const SceneObject* pressed, std::vector<DrawItem>& items);
    void drawItems(std::vector<DrawItem>& items, const Scene& scene, const View& view);
    void addText(std::vector<TextVertex>& out, FontAtlas& atlas, const std::string& text,
                 const std::string& align, float lineSize, Color color, const Mat4& transform,
                 bool flat);
    void drawText(const std::vector<TextVertex>& vertices, FontAtlas& atlas, const Mat4& matrix);
    void drawInterface(const Scene& scene, const View& view, const SceneObject* pressedButton);

    MeshLibrary& meshes_;
    FontFiles fontFiles_;
    LogLine log_;
    DrawStats stats_;
    bool gles_ = false;
    unsigned meshProgram_ = 0, textProgram_ = 0;
    unsigned textVao_ = 0, textVbo_ = 0;
    unsigned batchVao_ = 0, batchVbo_ = 0, batchIbo_ = 0;
    std::vector<BatchVertex> batchVertices_;
    std::vector<std::uint32_t> batchIndices_;
    unsigned whiteTexture_ = 0;
    std::unordered_map<const Texture*, std::unique_ptr<GpuTexture>> textures_;
    std::map<std::string, std::unique_ptr<FontAtlas>> fonts_;
    std::map<const FontAtlas*, std::pair<unsigned, std::uint64_t>> atlasTextures_;
    std::map<std::string, bool> unknownPrimitivesLogged_;
    long frames_ = 0;
    // Per-frame text buffers, kept to reuse their memory.
    std::map<FontAtlas*, std::vector<TextVertex>> sceneText_, interfaceText_;
};

}  // namespace cruscotto
