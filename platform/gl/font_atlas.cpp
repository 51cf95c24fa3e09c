// FreeType glyph atlas: shelf-packed, grey, one per face; an atlas that fills up draws the
// glyphs that do not fit as blanks (a dashboard shows a few hundred distinct characters).
#include "platform/gl/font_atlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string_view>

namespace cruscotto {

// Turns characters into grey bitmaps in one square pixel buffer and remembers where each landed.
// The constructor opens the faces, reads the line metrics and paints a white square and a corner
// mask into the top rows; glyph space starts below them. A lookup goes through the cache first; a
// miss picks a face, renders, reserves a spot on the current shelf and copies the pixels there.
// Spots are not given back, and the revision rises with each copied bitmap, which tells the
// renderer to upload again.
struct FontAtlas::Face {
    FT_Library library = nullptr;
    FT_Face primary = nullptr;
    FT_Face fallback = nullptr;
    ~Face() {
        // Faces go before the library: closing the library frees its faces, so the reverse order
        // would release them twice.
        if (fallback) FT_Done_Face(fallback);
        if (primary) FT_Done_Face(primary);
        if (library) FT_Done_FreeType(library);
    }
};

FontAtlas::FontAtlas(const std::string& path, const std::string& fallbackPath, bool figuresOnly,
                     int pixelSize, int atlasSize)
    : face_(std::make_unique<Face>()),
      figuresOnly_(figuresOnly),
      pixelSize_(pixelSize),
      size_(atlasSize) {
    if (FT_Init_FreeType(&face_->library)) {
        error_ = "FreeType did not start";
        return;
    }
    if (FT_New_Face(face_->library, path.c_str(), 0, &face_->primary)) {
        // Runs on the fallback alone; error() says why, for the log.
        error_ = "cannot open font " + path;
        if (fallbackPath.empty() ||
            FT_New_Face(face_->library, fallbackPath.c_str(), 0, &face_->primary))
            return;
    } else if (!fallbackPath.empty() && fallbackPath != path) {
        if (FT_New_Face(face_->library, fallbackPath.c_str(), 0, &face_->fallback))
            face_->fallback = nullptr;
    }
    for (FT_Face f : {face_->primary, face_->fallback})
        if (f) FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize));
    FT_Face p = face_->primary;
    ascender_ = float(p->size->metrics.ascender) / 64.0f;
    descender_ = float(p->size->metrics.descender) / 64.0f;
    lineHeight_ = std::max(float(p->size->metrics.height) / 64.0f, ascender_ - descender_);
    ok_ = true;

    // White square at (0..3, 0..3), quarter-circle mask beside it.
    const int r = cornerRadius();
    row(4 + r + 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) row(y)[x] = 255;
    for (int y = 0; y < r + 2; ++y)
        for (int x = 0; x < r + 2; ++x) {
            float d = std::sqrt(float(x * x + y * y));
            float a = std::clamp(float(r) - d + 0.5f, 0.0f, 1.0f);
            row(4 + y)[4 + x] = std::uint8_t(a * 255);
        }
    shelfX_ = 0;
    shelfY_ = r + 8;
    shelfHeight_ = 0;
    // The figures come to the instruments one by one as the car moves, and a glyph added later
    // changes the atlas's smaller levels under every text of the face: all of them are drawn
    // again, most of a frame. They are in from the start instead.
    for (char32_t c : std::u32string_view(U"0123456789")) glyph(c);
}

// Defined here because unique_ptr needs the complete Face to delete it.
FontAtlas::~FontAtlas() = default;

std::vector<std::uint8_t> FontAtlas::pixels() const {
    std::vector<std::uint8_t> all(std::size_t(size_) * std::size_t(size_), 0);
    std::copy(pixels_.begin(), pixels_.end(), all.begin());
    return all;
}

std::uint8_t* FontAtlas::row(int y) {
    const std::size_t needed = (std::size_t(y) + 1) * std::size_t(size_);
    if (pixels_.size() < needed) {
        // Exactly what is needed: the atlas grows a shelf at a time, a few times a run.
        pixels_.reserve(needed);
        pixels_.resize(needed, 0);
    }
    return pixels_.data() + std::size_t(y) * std::size_t(size_);
}

// With the shelf at y 40, a first 20 by 30 glyph lands at (2, 42) and the next at x 24; a new
// shelf would start at y 74.
bool FontAtlas::place(int w, int h, int& x, int& y) {
    const int gap = 2;  // keeps mip levels from bleeding between neighbours
    if (shelfX_ + w + gap > size_) {
        shelfY_ += shelfHeight_ + gap;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + gap > size_ || w + gap > size_) return false;
    x = shelfX_ + gap;
    y = shelfY_ + gap;
    shelfX_ += w + gap;
    shelfHeight_ = std::max(shelfHeight_, h + gap);
    return true;
}

Glyph FontAtlas::rasterise(char32_t c) {
    Glyph g;
    if (!ok_) return g;
    FT_Face face = face_->primary;
    bool figure =
        (c >= U'0' && c <= U'9') || c == U'.' || c == U':' || c == U'-' || c == U'+' || c == U' ';
    FT_UInt index = figuresOnly_ && !figure ? 0 : FT_Get_Char_Index(face, FT_ULong(c));
    if (index == 0 && face_->fallback) {
        FT_UInt other = FT_Get_Char_Index(face_->fallback, FT_ULong(c));
        if (other) face = face_->fallback, index = other;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = float(slot->advance.x) / 64.0f;
    g.left = float(slot->bitmap_left);
    g.top = float(slot->bitmap_top);
    int w = int(slot->bitmap.width), h = int(slot->bitmap.rows);
    int x = 0, y = 0;
    if (w == 0 || h == 0 || !place(w, h, x, y)) return g;
    row(y + h - 1);
    for (int r = 0; r < h; ++r) {
        const unsigned char* src = slot->bitmap.buffer + r * slot->bitmap.pitch;
        std::copy(src, src + w, row(y + r) + x);
    }
    g.width = float(w);
    g.height = float(h);
    g.u0 = float(x) / float(size_);
    g.v0 = float(y) / float(size_);
    g.u1 = float(x + w) / float(size_);
    g.v1 = float(y + h) / float(size_);
    ++revision_;
    return g;
}

// Blank results are cached too and not retried. References stay valid as the map grows, since its
// elements do not move.
const Glyph& FontAtlas::glyph(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    return glyphs_.emplace(c, rasterise(c)).first->second;
}

}  // namespace cruscotto
