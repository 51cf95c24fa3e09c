// Text laid out into glyph quads with the real fonts, and placed into a vertex batch.
#include "platform/gl/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace cruscotto {
namespace {

const char* sansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Extent {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};
Extent extent(const TextLayout& l) {
    Extent e;
    for (const GlyphQuad& q : l.quads()) {
        e.x0 = std::min(e.x0, q.x0), e.x1 = std::max(e.x1, q.x1);
        e.y0 = std::min(e.y0, q.y0), e.y1 = std::max(e.y1, q.y1);
    }
    return e;
}

class TextLayoutTest : public ::testing::Test {
protected:
    FontAtlas atlas{sansPath, sansPath};
};

TEST_F(TextLayoutTest, ATextIsLaidOutAgainOnlyWhenItChanges) {
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    TextLayout l;
    EXPECT_TRUE(l.update(atlas, "12:00", TextAlign::center, 1));
    const std::uint64_t atlasRevision = atlas.revision();
    EXPECT_FALSE(l.update(atlas, "12:00", TextAlign::center, 1));
    EXPECT_EQ(atlas.revision(), atlasRevision);
    EXPECT_TRUE(l.update(atlas, "12:01", TextAlign::center, 1));
    EXPECT_TRUE(l.update(atlas, "12:01", TextAlign::left, 1));
    EXPECT_TRUE(l.update(atlas, "12:01", TextAlign::left, 2));
    EXPECT_FALSE(l.update(atlas, "12:01", TextAlign::left, 2));
}

TEST_F(TextLayoutTest, OneQuadPerInkedCharacterAlignedOnTheOrigin) {
    TextLayout left, centre, right;
    left.update(atlas, "A B", TextAlign::left, 1);
    centre.update(atlas, "A B", TextAlign::center, 1);
    right.update(atlas, "A B", TextAlign::right, 1);
    // The blank advances the pen but draws nothing.
    EXPECT_EQ(left.quads().size(), 2u);
    Extent l = extent(left), c = extent(centre), r = extent(right);
    EXPECT_GE(l.x0, -0.05f);
    EXPECT_LE(r.x1, 0.05f);
    EXPECT_NEAR(c.x0 + c.x1, 0, 0.1f);
    // One line of size 1 is about a unit high, centred vertically.
    EXPECT_GT(l.y1 - l.y0, 0.5f);
    EXPECT_LT(l.y1 - l.y0, 1.2f);
    EXPECT_NEAR(l.y0 + l.y1, 0, 0.5f);
}

TEST_F(TextLayoutTest, LinesGoDownAndTheSizeScales) {
    TextLayout one, two, big;
    one.update(atlas, "X", TextAlign::center, 1);
    two.update(atlas, "X\nX", TextAlign::center, 1);
    big.update(atlas, "X", TextAlign::center, 3);
    ASSERT_EQ(two.quads().size(), 2u);
    EXPECT_GT(two.quads()[0].y0, two.quads()[1].y1);
    Extent a = extent(one), b = extent(big);
    EXPECT_NEAR((b.y1 - b.y0) / (a.y1 - a.y0), 3, 0.01f);
    TextLayout none;
    EXPECT_TRUE(none.update(atlas, "", TextAlign::center, 1));
    EXPECT_TRUE(none.quads().empty());
}

TEST_F(TextLayoutTest, ABatchPlacesEachQuadByItsTextsTransform) {
    TextLayout l;
    l.update(atlas, "I", TextAlign::left, 1);
    ASSERT_EQ(l.quads().size(), 1u);
    const GlyphQuad& q = l.quads()[0];
    TextBatch screen, scene;
    screen.add(l, Color{1, 0, 0, 1}, Mat4::translation({100, 50, 0}), false);
    scene.add(l, colors::white, Mat4::translation({0, 2, 0}), true);
    ASSERT_EQ(screen.vertices().size(), 6u);
    // Two triangles; the first corner is the quad's bottom left, with the atlas row below.
    const TextVertex& v = screen.vertices()[0];
    EXPECT_FLOAT_EQ(v.x, 100 + q.x0);
    EXPECT_FLOAT_EQ(v.y, 50 + q.y0);
    EXPECT_FLOAT_EQ(v.u, q.u0);
    EXPECT_FLOAT_EQ(v.v, q.v1);
    EXPECT_EQ(v.r, 1);
    // A 3D text lies in the x-z plane with its top toward -z.
    const TextVertex& s = scene.vertices()[0];
    EXPECT_FLOAT_EQ(s.y, 2);
    EXPECT_FLOAT_EQ(s.z, -q.y0);
    screen.clear();
    EXPECT_TRUE(screen.empty());
}

}  // namespace
}  // namespace cruscotto
