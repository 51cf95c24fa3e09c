#pragma once
// Fitting a line of text that the system sets (an app's name) to the place the scene gives it
// (TextStyle::maxWidth), measured with the advance widths of the "sans" face the renderer draws
// it in (DejaVu Sans); a character beyond Latin-1 counts a full em, so a measure is never short.
#include <string>
#include <string_view>

#include "engine/text.hpp"

namespace cruscotto {

// How wide a line lies at size 1 (a line one scene unit high).
float sansLineWidth(std::string_view utf8);

struct FittedLine {
    std::string text;
    float size = 0;
};

// The line at the style's full size (its size when it has none) when it fits maxWidth; else at
// the largest smaller size that fits, down to minSize. Below that, with ellipsis, at minSize
// with as much of its beginning as fits and "…"; without, at the size that fits, however small.
// No maxWidth: as it is.
FittedLine fitLine(std::string_view text, const TextStyle& style, bool ellipsis);

// Sets t's text, fitted, and the size it is drawn at; its full size stays for the next text.
void setFittedText(TextMesh& t, std::string_view text, bool ellipsis);

}  // namespace cruscotto
