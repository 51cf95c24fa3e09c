// Fitting a line the system sets to the width the scene gives it.
#include "engine/text_fit.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

// Sizes scale the width that sansLineWidth gives, so a line takes up sansLineWidth(text) * size,
// in the same unit as maxWidth.
TextStyle cell(float size, float minSize, float maxWidth) {
    TextStyle s;
    s.size = size;
    s.minSize = minSize;
    s.maxWidth = maxWidth;
    return s;
}

bool endsWithEllipsis(const std::string& t) {
    // The mark is three bytes in UTF-8. The length test comes first because size() - 3 would wrap
    // around on a shorter string.
    return t.size() >= 3 && t.compare(t.size() - 3, 3, "\u2026") == 0;
}

struct FitCase {
    // Becomes part of the test's name through the generator below, so it must be unique and made
    // of letters and digits.
    const char* name;
    const char* text;
    float maxWidth;
    bool ellipsis;
    // What comes out: the text as it is, smaller, or cut with the mark.
    enum { whole, smaller, cut } expect;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, NeverOverflowsAndKeepsWhatFits) {
    const FitCase& p = GetParam();
    const TextStyle style = cell(0.4f, 0.3f, p.maxWidth);
    FittedLine f = fitLine(p.text, style, p.ellipsis);
    // A maxWidth of 0 means no limit, so there is no width to hold the line to.
    if (p.maxWidth > 0) {
        EXPECT_LE(sansLineWidth(f.text) * f.size, p.maxWidth * 1.0001f) << f.text;
    }
    switch (p.expect) {
        case FitCase::whole:
            EXPECT_EQ(f.text, p.text);
            EXPECT_EQ(f.size, 0.4f);
            break;
        case FitCase::smaller:
            EXPECT_EQ(f.text, p.text);
            EXPECT_LT(f.size, 0.4f);
            EXPECT_NEAR(sansLineWidth(f.text) * f.size, p.maxWidth, 1e-4f) << "as large as fits";
            // The lower limit binds only when cutting is allowed. "ImageMagick (c" at width 1.9 is
            // cut at 0.3 with the mark, and without it shrinks further instead.
            if (p.ellipsis) {
                EXPECT_GE(f.size, 0.3f);
            }
            break;
        case FitCase::cut:
            EXPECT_EQ(f.size, 0.3f);
            // Fatal on purpose: the substr below relies on the three bytes being there.
            ASSERT_TRUE(endsWithEllipsis(f.text)) << f.text;
            const std::string kept = f.text.substr(0, f.text.size() - 3);
            // rfind from position 0 can match only at the start, so this checks that kept is a
            // prefix of the text.
            EXPECT_EQ(std::string(p.text).rfind(kept, 0), 0u) << f.text;
            EXPECT_NE(kept.back(), ' ');
            // One more character would not have fitted.
            const std::string longer = std::string(p.text).substr(0, kept.size() + 1) + "\u2026";
            // Blanks before the mark are dropped even where they would fit. If the next character
            // is a blank, the longer line may fit too and proves nothing.
            if (std::string(p.text).substr(kept.size(), 1) != " ") {
                EXPECT_GT(sansLineWidth(longer) * 0.3f, p.maxWidth) << longer;
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fit,
    ::testing::Values(FitCase{"Fits", "Maps", 2.0f, true, FitCase::whole},
                      FitCase{"ShrinksALittle", "Rhythmbox", 1.9f, true, FitCase::smaller},
                      FitCase{"CutBelowTheSmallest", "ImageMagick (c", 1.9f, true, FitCase::cut},
                      FitCase{"NoBlankBeforeTheMark", "Firefox ESR web", 1.55f, true, FitCase::cut},
                      FitCase{"AndroidOnlyShrinks", "ImageMagick (c", 1.9f, false,
                              FitCase::smaller},
                      FitCase{"NoWidthNoFit", "ImageMagick (c", 0, true, FitCase::whole},
                      FitCase{"AccentsAreMeasured", "Éditeur été", 1.3f, true, FitCase::cut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFit, CharactersBeyondLatin1CountAFullEmSoTheyCannotOverflow) {
    EXPECT_GT(sansLineWidth("\u65e5\u672c"), sansLineWidth("WW"));
    // Two characters are six bytes here, so the width has to follow characters, not bytes.
    EXPECT_FLOAT_EQ(sansLineWidth("\u65e5\u672c"), 2 * sansLineWidth("\u4e00"));
}

TEST(TextFit, TheNextTextStartsAgainFromTheFullSize) {
    TextMesh t;
    t.style = cell(0.4f, 0.1f, 1.5f);
    // The shrunk size is written into t.style.size, the same field that held the full 0.4. The
    // next call must still start from 0.4, or labels would only ever get smaller.
    setFittedText(t, "A long label here", true);
    EXPECT_LT(t.style.size, 0.4f);
    setFittedText(t, "Map", true);
    EXPECT_EQ(t.text, "Map");
    EXPECT_EQ(t.style.size, 0.4f);
}

}  // namespace
}  // namespace cruscotto
