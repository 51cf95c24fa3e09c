#pragma once
// Glyphs rasterised by FreeType into one grey atlas per face, added as texts need them. A
// character the face lacks comes from the fallback face (the seven-segment face has few
// letters). The atlas is filled on the CPU; the renderer uploads it when it changed. Only the
// rows glyphs reached are kept: the rest of the atlas is blank.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cruscotto {

struct Glyph {
    float advance = 0;                     // pixels at the atlas size
    float left = 0, top = 0;               // bearing: from the pen to the bitmap's top left, y up
    float width = 0, height = 0;           // bitmap size in pixels
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v down from the top row
};

class FontAtlas {
public:
    // pixelSize: the height glyphs are rasterised at; they are scaled (and mipmapped) from it.
    // figuresOnly: the face gives digits and their punctuation (". : - + space") only and
    // every other character comes from the fallback, as on an instrument where the figures
    // are segments and the unit is printed ("000 Km/h").
    FontAtlas(const std::string& path, const std::string& fallbackPath, bool figuresOnly = false,
              int pixelSize = 48, int atlasSize = 1024);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    const Glyph& glyph(char32_t c);
    // Baseline-to-baseline distance, ascender and descender (negative), in atlas pixels.
    float lineHeight() const { return lineHeight_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    int pixelSize() const { return pixelSize_; }

    // A small white square for solid quads drawn with the text shader.
    float whiteU() const { return 1.5f / float(size_); }
    float whiteV() const { return 1.5f / float(size_); }
    // A quarter-circle mask (radius cornerRadius() texels) in the atlas, for rounded corners:
    // centre at (cornerU0, cornerV0), rim at (cornerU1, cornerV1).
    float cornerU0() const { return 4.0f / float(size_); }
    float cornerV0() const { return 4.0f / float(size_); }
    float cornerU1() const { return (4.0f + cornerRadius()) / float(size_); }
    float cornerV1() const { return (4.0f + cornerRadius()) / float(size_); }
    static constexpr int cornerRadius() { return 32; }

    int size() const { return size_; }
    // The whole atlas, size*size, rows top down.
    std::vector<std::uint8_t> pixels() const;
    // The rows glyphs reached, the ones kept.
    int rows() const { return int(pixels_.size() / std::size_t(size_)); }
    std::uint64_t revision() const { return revision_; }

private:
    struct Face;
    bool place(int w, int h, int& x, int& y);
    // Row y, the rows down to it kept from now on.
    std::uint8_t* row(int y);
    Glyph rasterise(char32_t c);

    std::unique_ptr<Face> face_;
    bool figuresOnly_;
    bool ok_ = false;
    std::string error_;
    int pixelSize_;
    int size_;
    float lineHeight_ = 0, ascender_ = 0, descender_ = 0;
    std::vector<std::uint8_t> pixels_;  // rows() rows
    std::unordered_map<char32_t, Glyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint64_t revision_ = 1;
};

}  // namespace cruscotto
