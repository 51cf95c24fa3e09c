/*
 * Measures a line from a table of glyph advances and chooses the size, and if need be the
 * shortened text, that keeps it within a style's maxWidth. Widths are computed for size 1 and
 * scale linearly, so one measurement serves every candidate size. fitLine only computes a result;
 * setFittedText writes it to a 3D text and keeps the size first asked for, so that later texts
 * start from it again.
 */
#include "engine/text_fit.hpp"

#include <algorithm>
#include <cstdint>

#include "text/utf8.hpp"

namespace cruscotto {

namespace {

// DejaVu Sans advance widths of U+0020..U+00FF in font units, and its line height (ascender
// plus descender, 2048 units to the em), which is what a text's size stands for.
constexpr std::uint16_t latin1Advances[224] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716, 1229,
    1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229,
    1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229, 1229,
    651,  821,  1303, 1303, 1303, 1303, 690,  1024, 1024, 2048, 965,  1253, 1716, 739,  2048, 1024,
    1024, 1716, 821,  821,  1024, 1303, 1303, 651,  1024, 821,  965,  1253, 1985, 1985, 1985, 1087,
    1401, 1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294, 1294, 604,  604,  604,  604,
    1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251, 1239, 1290,
    1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260, 569,  569,  569,  569,
    1253, 1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212,
};
constexpr float lineHeightUnits = 2384;
constexpr float emUnits = 2048;
// Glyphs are drawn from a hinted atlas, whose rounded advances run a little wider.
constexpr float hinting = 1.03f;
constexpr std::string_view ellipsisMark = "\u2026";

float advance(char32_t c) {
    if (c >= 0x20 && c <= 0xff) return latin1Advances[c - 0x20];
    // Control characters below U+0020 also land here, not just those beyond Latin-1.
    return emUnits;
}

}  // namespace

float sansLineWidth(std::string_view text) {
    float units = 0;
    for (size_t i = 0; i < text.size();) {
        utf8::Character d = utf8::at(text, i);
        units += advance(d.codePoint);
        i += d.length;
    }
    // Dividing by the line height, not the em, makes size mean line height: "0" gives 1303 * 1.03
    // / 2384, about 0.563.
    return units * hinting / lineHeightUnits;
}

FittedLine fitLine(std::string_view text, const TextStyle& style, bool ellipsis) {
    const float full = style.fullSize > 0 ? style.fullSize : style.size.get();
    FittedLine out{std::string(text), full};
    if (style.maxWidth <= 0 || text.empty()) return out;
    const float width = sansLineWidth(text);
    if (width * full <= style.maxWidth) return out;
    // With width 5 and full size 0.1 the line needs 0.5; a maxWidth of 0.4 gives 0.08. That is
    // taken if minSize is 0.05, but with minSize 0.09 and ellipsis the text is cut instead.
    const float fitting = style.maxWidth / width;
    if (!ellipsis || fitting >= style.minSize) {
        out.size = fitting;
        return out;
    }
    // minSize is above 0 here, since a fitting size is positive and would have passed a bound of
    // 0; the division below relies on that.
    out.size = style.minSize;
    // The longest beginning that fits with the mark, cut between characters.
    const float room = style.maxWidth / style.minSize - sansLineWidth(ellipsisMark);
    // Counted at size 1, like room. If the mark alone is too wide, room is negative, the loop
    // stops at once and only the mark remains.
    float used = 0;
    size_t end = 0;
    while (end < text.size()) {
        utf8::Character d = utf8::at(text, end);
        const float w = advance(d.codePoint) * hinting / lineHeightUnits;
        if (used + w > room) break;
        used += w;
        end += d.length;
    }
    // A blank before the mark would read as a missing word.
    while (end > 0 && text[end - 1] == ' ') --end;
    out.text = std::string(text.substr(0, end)) + std::string(ellipsisMark);
    return out;
}

void setFittedText(TextMesh& t, std::string_view text, bool ellipsis) {
    // Saved before the first fit changes size. Otherwise a long name shrunk from 0.1 to 0.06 would
    // leave the next, shorter one at 0.06 too.
    if (t.style.fullSize <= 0) t.style.fullSize = t.style.size;
    FittedLine f = fitLine(text, t.style, ellipsis);
    t.text = std::move(f.text);
    t.style.size = f.size;
}

}  // namespace cruscotto
