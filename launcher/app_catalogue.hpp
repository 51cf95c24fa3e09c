#pragma once
// The installed-app catalogue, built once from the package manager through the Android bridge:
// one record per package that yields a label and an icon, in the package manager's order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/face/my_package_info.hpp"

namespace cruscotto {

struct Services;

// None when the device is not Android. A package whose label or icon fails is left out with a
// log line; a failure anywhere else throws. Icons are decoded at the size they are shown, or
// later when the image decoder defers them.
std::optional<std::vector<MyPackageInfo>> buildAppCatalogue(const Services& services);

// Where a package stands in the catalogue, by its exact name; none when it is not there.
std::optional<size_t> catalogueIndexOf(const std::vector<MyPackageInfo>& apps,
                                       std::string_view package);
// Its label; empty when it is not there (a catalogue not loaded holds nothing).
std::string catalogueLabelOf(const std::optional<std::vector<MyPackageInfo>>& apps,
                             std::string_view package);

// What an app's icon texture is called: this, then the package name.
inline constexpr std::string_view appIconPrefix = "icon:";
// The largest an icon is drawn: an app button's face or a selector cell on a 1920 x 1080 screen
// covers about 120 pixels, and mipmaps serve the smaller screens.
inline constexpr int appIconSide = 128;

}  // namespace cruscotto
