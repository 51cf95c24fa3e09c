#pragma once
// A count of the changes to what the viewer sees (a transform, a colour, a texture's pixels, a
// text, an activation, the ambient light), kept for the whole process: the window draws a frame
// only when the count moved on since the frame it drew last. Textures live here, below the
// engine, so the count does too.
#include <cstdint>

namespace cruscotto {

std::uint64_t visibleRevision();
// Called by every setter of something seen, only when the value really changed.
void noteVisibleChange();

}  // namespace cruscotto
