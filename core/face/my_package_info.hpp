#pragma once
// One installed app of the catalogue, as the package manager describes it.
#include <cstdint>
#include <string>

#include "platform/texture.hpp"

namespace cruscotto {

struct MyPackageInfo {
    std::int64_t firstInstallTime = 0;
    std::int64_t lastUpdateTime = 0;
    std::string packageName;
    std::int32_t versionCode = 0;
    std::string versionName;
    std::string AppLabel;
    TextureRef icon;
    std::string AppName;
};

}  // namespace cruscotto
