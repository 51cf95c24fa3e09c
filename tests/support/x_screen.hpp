#pragma once
// What an X server shows, read back from it as a person would see it.
#include "platform/texture.hpp"

typedef struct _XDisplay Display;

namespace cruscotto::testing {

// The screen's top left width x height pixels, rows top to bottom; empty when X refuses.
Image screenImage(Display* display, int width, int height);

}  // namespace cruscotto::testing
