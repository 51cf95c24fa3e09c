#pragma once
// Settings whose values are ours to choose (endpoints, keys, promoted apps, ...). app/ fills
// them from the config file; every field has its default here.
#include <string>
#include <vector>

namespace cruscotto {

struct AppSettings {
    // Advertising hook.
    std::string adsStoreId = "cruscotto-store";
};

}  // namespace cruscotto
