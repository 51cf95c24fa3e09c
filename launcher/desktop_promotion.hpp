#pragma once
// What an unbound app button offers on a Linux desktop, where there is no app store: one of the
// machine's own applications, which a tap starts, each offered by one button only: first those
// that suit a car, then the others by their label. Past the last, the button offers binding
// instead: a tap opens the app selector for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/face/my_package_info.hpp"

namespace cruscotto {

class AppCategories;
struct AppConfig;

// Prefixed to an app button's package name while it promotes an app, so a stored settings file
// does not take the promotion for a binding: "promoted:org.gnome.Maps.desktop".
inline constexpr std::string_view desktopPromotion = "promoted:";

// Catalogue entries that suit a car, by kind: maps and navigation, music players, video
// players, podcasts, the software centre; within a kind in catalogue order.
std::vector<size_t> carApps(const std::vector<MyPackageInfo>& apps, AppCategories& categories);

// The entries the app buttons offer, each package once: those the config names, in its order
// (the ones the catalogue has), else carApps; then every other entry by its label (letter case
// aside). categories may be null: then no app counts as suiting a car.
std::vector<size_t> desktopPromotions(const std::vector<MyPackageInfo>& apps,
                                      const AppConfig& config, AppCategories* categories);

// Which of the offered entries app button k offers, the same on every start while the apps stay
// the same; none past the last, where the button offers binding.
std::optional<size_t> promotionFor(int k, size_t offered);

// The package a tap starts: a promotion's app, or the bound package itself.
std::string packageToStart(std::string_view appPackageName);

}  // namespace cruscotto
