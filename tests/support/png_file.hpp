#pragma once
// Writes an RGBA image as a PNG file with libspng, for screenshots the tests keep.
#include <string>

#include "platform/texture.hpp"

namespace cruscotto::testing {

bool writePngFile(const Image& image, const std::string& path);

}  // namespace cruscotto::testing
