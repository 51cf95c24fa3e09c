// The glyph atlas: a figure an instrument shows for the first time while the car moves leaves
// the atlas as it was, so no text of its face has to be drawn again; only the rows in use are kept.
#include "platform/gl/font_atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gl/gl_renderer.hpp"

namespace cruscotto {
namespace {

TEST(FontAtlas, FiguresAskedForLaterLeaveTheAtlasAsItWas) {
    FontFiles files;
    for (const bool figuresOnly : {false, true}) {
        FontAtlas atlas(figuresOnly ? files.segments : files.sans, files.sans, figuresOnly);
        ASSERT_TRUE(atlas.ok()) << atlas.error();
        const auto revision = atlas.revision();
        for (char32_t c : std::u32string_view(U"9081726354")) {
            EXPECT_GT(atlas.glyph(c).width, 0) << char(c);
            EXPECT_EQ(atlas.revision(), revision) << "'" << char(c) << "' added later";
        }
        // A letter is still added when it is first needed.
        atlas.glyph(U'K');
        EXPECT_GT(atlas.revision(), revision);
    }
}

// Only the rows glyphs reached are kept; the whole atlas, as uploaded, has every glyph where its
// coordinates say, the earlier ones untouched as later shelves are added, and blank below.
TEST(FontAtlas, TheRowsGlyphsReachedAreKeptAndTheWholeAtlasHasEveryGlyph) {
    FontFiles files;
    FontAtlas atlas(files.sans, files.sans);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    const int size = atlas.size();
    const int first = atlas.rows();
    EXPECT_LT(first, size / 4) << "the figures need a shelf or two";
    auto inked = [&](const std::vector<std::uint8_t>& px, const Glyph& g) {
        long sum = 0;
        for (int y = int(g.v0 * float(size)); y < int(g.v1 * float(size)); ++y)
            for (int x = int(g.u0 * float(size)); x < int(g.u1 * float(size)); ++x)
                sum += px[std::size_t(y) * std::size_t(size) + std::size_t(x)];
        return sum;
    };
    const Glyph zero = atlas.glyph(U'0');
    const long zeroInk = inked(atlas.pixels(), zero);
    EXPECT_GT(zeroInk, 0);
    std::vector<Glyph> letters;
    for (char32_t c = U'A'; c <= U'Z'; ++c) letters.push_back(atlas.glyph(c));
    for (char32_t c = U'a'; c <= U'z'; ++c) letters.push_back(atlas.glyph(c));
    EXPECT_GT(atlas.rows(), first) << "new shelves";
    const std::vector<std::uint8_t> all = atlas.pixels();
    ASSERT_EQ(all.size(), std::size_t(size) * std::size_t(size));
    EXPECT_EQ(inked(all, zero), zeroInk);
    for (const Glyph& g : letters) {
        EXPECT_GT(inked(all, g), 0);
        EXPECT_LE(g.v1 * float(size), float(atlas.rows()));
    }
    EXPECT_TRUE(std::all_of(all.begin() + std::ptrdiff_t(atlas.rows()) * size, all.end(),
                            [](std::uint8_t v) { return v == 0; }));
}

}  // namespace
}  // namespace cruscotto
