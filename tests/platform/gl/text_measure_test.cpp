// The fit's measure of a line against the renderer's own layout: never shorter, so a fitted
// text never overflows its place.
#include <gtest/gtest.h>

#include "engine/text_fit.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "text/utf8.hpp"

namespace cruscotto {
namespace {

// U+0000..U+07FF in UTF-8.
std::string utf8Of(char32_t c) {
    if (c < 0x80) return std::string(1, char(c));
    return {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
}

TEST(TextMeasure, IsNeverShorterThanTheLineTheRendererLaysOut) {
    FontFiles files;
    FontAtlas sans(files.sans, files.sans);
    ASSERT_TRUE(sans.ok()) << sans.error();
    auto laidOut = [&](const std::string& text) {
        float pen = 0;
        for (char32_t c : utf8::decode(text)) pen += sans.glyph(c).advance;
        return pen / sans.lineHeight();
    };
    std::string every;
    for (char32_t c = 0x20; c <= 0xff; ++c) {
        if (c >= 0x7f && c < 0xa0) continue;
        std::string one = utf8Of(c);
        every += one;
        EXPECT_GE(sansLineWidth(one), laidOut(one)) << "U+" << std::hex << unsigned(c);
        // And not so much wider that labels come out cut for nothing.
        EXPECT_LE(sansLineWidth(one), laidOut(one) * 1.1f) << "U+" << std::hex << unsigned(c);
    }
    for (const std::string& t : {every, std::string("LibreOffice Wr"), std::string("Rhythmbox"),
                                 std::string("\u65e5\u672c\u8a9e"), std::string("\u2026")})
        EXPECT_GE(sansLineWidth(t), laidOut(t)) << t;
}

}  // namespace
}  // namespace cruscotto
