/*
 * Turns texts into positioned glyph quads, and quads into triangles. TextLayout::update decodes
 * the UTF-8, places the glyphs line by line in the atlas's units and scales them by size over line
 * height. TextBatch::add puts the quads of the last update through a matrix, so update comes
 * first.
 */
#include "platform/gl/text_layout.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace cruscotto {

TextAlign textAlign(const std::string& name) {
    return name == "left"    ? TextAlign::left
           : name == "right" ? TextAlign::right
                             : TextAlign::center;
}

bool TextLayout::update(FontAtlas& atlas, const std::string& text, TextAlign align, float size) {
    // The atlas is compared by address, not by content.
    if (laidOut_ && &atlas == atlas_ && align == align_ && size == size_ && text == text_)
        return false;
    laidOut_ = true;
    atlas_ = &atlas;
    text_ = text;
    align_ = align;
    size_ = size;
    ++revision_;
    quads_.clear();
    x0_ = y0_ = x1_ = y1_ = 0;
    const float lh = atlas.lineHeight();
    // An empty text still counts as a new layout, with quads and box cleared; lh must be above 0
    // for the division below.
    if (text.empty() || lh <= 0) return true;
    // Into kept buffers: a text that changes every second allocates nothing once it has grown.
    std::u32string& chars = chars_;
    chars.clear();
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Character c = utf8::at(text, i);
        chars.push_back(c.codePoint);
        i += c.length;
    }
    const float scale = size / lh;
    std::size_t lines = 1;
    for (char32_t c : chars) lines += c == U'\n';
    // The first baseline: two lines of lh 20 with ascender 15 give 20 - 15 = 5, then -15, so the
    // block spans 20 to -20.
    float baseline = float(lines) * lh / 2 - atlas.ascender();
    // With <=, the empty line after a trailing newline is visited too; start then passes the size
    // and ends the loop.
    for (std::size_t start = 0; start <= chars.size();) {
        std::size_t end = chars.find(U'\n', start);
        if (end == std::u32string::npos) end = chars.size();
        float width = 0;
        for (std::size_t i = start; i < end; ++i) width += atlas.glyph(chars[i]).advance;
        float pen = align == TextAlign::left ? 0 : align == TextAlign::right ? -width : -width / 2;
        for (std::size_t i = start; i < end; ++i) {
            const Glyph& g = atlas.glyph(chars[i]);
            // A glyph without width gets no quad but still advances the pen.
            if (g.width > 0) {
                float x0 = (pen + g.left) * scale, y1 = (baseline + g.top) * scale;
                quads_.push_back(
                    {x0, y1 - g.height * scale, x0 + g.width * scale, y1, g.u0, g.v0, g.u1, g.v1});
            }
            pen += g.advance;
        }
        baseline -= lh;
        start = end + 1;
    }
    for (std::size_t i = 0; i < quads_.size(); ++i) {
        const GlyphQuad& q = quads_[i];
        // The first quad sets the box, or the origin would always be in it.
        x0_ = i ? std::min(x0_, q.x0) : q.x0, y0_ = i ? std::min(y0_, q.y0) : q.y0;
        x1_ = i ? std::max(x1_, q.x1) : q.x1, y1_ = i ? std::max(y1_, q.y1) : q.y1;
    }
    return true;
}

void TextBatch::add(const TextLayout& layout, Color c, const Mat4& m, bool flat) {
    for (const GlyphQuad& q : layout.quads()) {
        auto at = [&](float x, float y) {
            return transformPoint(m, flat ? Vec3{x, 0, -y} : Vec3{x, y, 0});
        };
        const Vec3 p[4] = {at(q.x0, q.y0), at(q.x1, q.y0), at(q.x1, q.y1), at(q.x0, q.y1)};
        // Atlas rows run top down: the quad's bottom edge takes v1.
        const float uv[4][2] = {{q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}, {q.u0, q.v0}};
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        for (int k : {0, 1, 2, 0, 2, 3})
            vertices_.push_back({p[k].x, p[k].y, p[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
    }
}

// Unlike in add, v0 belongs to the y0 edge here.
void TextBatch::addQuad(float x0, float y0, float x1, float y1, Color c, float u0, float v0,
                        float u1, float v1) {
    const TextVertex q[4] = {{x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a},
                             {x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a},
                             {x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a},
                             {x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a}};
    for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back(q[k]);
}

}  // namespace cruscotto
