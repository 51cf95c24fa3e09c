#pragma once
// RGBA8 pictures as PNG with libspng, for what the cache folder keeps. Fast compression: a map
// picture is written once and read back rarely.
#include <optional>
#include <string>

#include "platform/texture.hpp"

namespace cruscotto {

// The PNG bytes, or none with the reason in error.
std::optional<std::string> encodePng(const Image& image, std::string& error);

}  // namespace cruscotto
