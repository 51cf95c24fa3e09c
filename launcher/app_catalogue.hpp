#pragma once
// The installed-app catalogue, built once from the package manager through the Android bridge:
// one record per package that yields a label and an icon, in the package manager's order.
#include <optional>
#include <vector>

#include "launcher/my_package_info.hpp"

namespace cruscotto {

struct Services;

// None when the device is not Android. A package whose label or icon fails is left out with a
// log line; a failure anywhere else throws.
std::optional<std::vector<MyPackageInfo>> buildAppCatalogue(const Services& services);

}  // namespace cruscotto
