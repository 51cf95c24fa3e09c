#pragma once
// Texts as glyph quads, and the vertex batches the renderer draws them from. A TextLayout keeps
// the quads of one text and lays them out again only when the text, its font, alignment or size
// changed; a TextBatch collects the quads of a frame, placed by each text's transform, into one
// vertex list per atlas. Both run without a GL context.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/view/mat4.hpp"
#include "platform/gl/font_atlas.hpp"

namespace cruscotto {

struct TextVertex {
    float x, y, z, u, v, r, g, b, a;
};

// A glyph's box in the text's own units (a line is `size` high, the block centred vertically on
// the origin, lines aligned on it), with its atlas coordinates.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

enum class TextAlign { left, center, right };
TextAlign textAlign(const std::string& name);

class TextLayout {
public:
    // Lays the text out again when any of these differ from the last call; true when it did.
    bool update(FontAtlas& atlas, const std::string& text, TextAlign align, float size);
    const std::vector<GlyphQuad>& quads() const { return quads_; }
    FontAtlas* atlas() const { return atlas_; }
    // Moves on with every new layout, so a drawn text knows when its glyphs changed.
    std::uint64_t revision() const { return revision_; }
    // The box around every quad, in the text's own units (all 0 without quads).
    float x0() const { return x0_; }
    float y0() const { return y0_; }
    float x1() const { return x1_; }
    float y1() const { return y1_; }

private:
    FontAtlas* atlas_ = nullptr;
    std::string text_;
    TextAlign align_ = TextAlign::center;
    float size_ = 0;
    bool laidOut_ = false;
    std::uint64_t revision_ = 0;
    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    std::u32string chars_;
    std::vector<GlyphQuad> quads_;
};

class TextBatch {
public:
    void clear() { vertices_.clear(); }
    // flat: a 3D text, lying in the x-z plane facing +y with its top toward -z; otherwise an
    // interface text in the screen's x-y plane.
    void add(const TextLayout& layout, Color color, const Mat4& transform, bool flat);
    // A solid or masked quad of the interface, in pixels.
    void addQuad(float x0, float y0, float x1, float y1, Color c, float u0, float v0, float u1,
                 float v1);
    const std::vector<TextVertex>& vertices() const { return vertices_; }
    bool empty() const { return vertices_.empty(); }

private:
    std::vector<TextVertex> vertices_;
};

}  // namespace cruscotto
