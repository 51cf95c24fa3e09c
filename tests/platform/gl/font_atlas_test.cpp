// The glyph atlas: a figure an instrument shows for the first time while the car moves leaves
// the atlas as it was, so no text of its face has to be drawn again.
#include "platform/gl/font_atlas.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cruscotto
