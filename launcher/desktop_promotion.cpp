/*
 * Orders the desktop's catalogue into the list of apps the buttons offer and maps button numbers
 * onto it. desktopPromotions puts the preferred entries first, from the config or from carApps,
 * and sorts the others behind them. The lists hold indices into apps, so they are valid only while
 * that vector keeps its order.
 */
#include "launcher/desktop_promotion.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <unordered_set>

#include "launcher/app_catalogue.hpp"
#include "platform/app_categories.hpp"
#include "platform/app_config.hpp"

namespace cruscotto {

namespace {

bool has(const std::vector<std::string>& categories, std::string_view c) {
    return std::find(categories.begin(), categories.end(), c) != categories.end();
}

// The kinds in the order the buttons offer them; none for an app that does not suit a car. A
// player that lists Audio is a music player even when it plays video too.
std::optional<int> carKind(const std::vector<std::string>& c) {
    const bool audio = has(c, "Audio");
    const bool media = audio || has(c, "Video") || has(c, "AudioVideo");
    // The first match wins, so the order decides for an app with several categories: Audio, Video
    // and Player give 1, Video and Player 2, Audio and Feed 3, Maps and PackageManager 0.
    if (has(c, "Maps") || has(c, "Geography")) return 0;
    if (has(c, "Player") && audio) return 1;
    if (has(c, "Player") && media) return 2;
    if (media && (has(c, "Feed") || has(c, "News"))) return 3;
    if (has(c, "PackageManager")) return 4;
    return std::nullopt;
}

}  // namespace

std::vector<size_t> carApps(const std::vector<MyPackageInfo>& apps, AppCategories& categories) {
    // One bucket for each value carKind can return, 0 to 4; a new kind needs a larger array.
    // Entries of kinds 1, none, 0 and 1 come out as indices 2, 0, 3.
    std::array<std::vector<size_t>, 5> byKind;
    for (size_t i = 0; i < apps.size(); ++i)
        if (auto kind = carKind(categories.categoriesOf(apps[i].packageName)))
            byKind[size_t(*kind)].push_back(i);
    std::vector<size_t> out;
    for (auto& kind : byKind) out.insert(out.end(), kind.begin(), kind.end());
    return out;
}

std::vector<size_t> desktopPromotions(const std::vector<MyPackageInfo>& apps,
                                      const AppConfig& config, AppCategories* categories) {
    std::vector<size_t> first;
    // The flag decides, not the list: when apps are named but the catalogue has none of them,
    // first stays empty and carApps is not tried.
    if (!config.promotedAppsNamed) {
        if (categories) first = carApps(apps, *categories);
    } else {
        for (const std::string& name : config.promotedApps)
            if (const auto i = catalogueIndexOf(apps, name)) first.push_back(*i);
    }
    std::vector<size_t> out, rest;
    // Shared by both loops, so a package named or listed twice is taken once, and the second loop
    // passes over what the first took.
    std::unordered_set<std::string> offered;
    for (size_t i : first)
        if (offered.insert(apps[i].packageName).second) out.push_back(i);
    for (size_t i = 0; i < apps.size(); ++i)
        if (offered.insert(apps[i].packageName).second) rest.push_back(i);
    auto folded = [&](size_t i) {
        std::string s = apps[i].AppLabel;
        for (char& ch : s) ch = char(std::tolower((unsigned char)ch));
        return s;
    };
    // Labels are folded once, not at each comparison. The vector is as long as the catalogue so
    // that the sort can look keys up by catalogue index.
    std::vector<std::string> keys(apps.size());
    for (size_t i : rest) keys[i] = folded(i);
    std::stable_sort(rest.begin(), rest.end(), [&](size_t a, size_t b) {
        // Labels that differ only in letter case fall back to the package name, which is unique
        // within rest, so the result does not depend on the catalogue's order.
        return keys[a] != keys[b] ? keys[a] < keys[b] : apps[a].packageName < apps[b].packageName;
    });
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::optional<size_t> promotionFor(int k, size_t offered) {
    // Consecutive buttons offer consecutive apps, so a page shows the kinds in their order.
    if (k < 0 || size_t(k) >= offered) return std::nullopt;
    return size_t(k);
}

std::string packageToStart(std::string_view appPackageName) {
    // substr stops at the end of a shorter name, so an empty or short one simply does not match.
    // "promoted:org.gnome.Maps.desktop" gives "org.gnome.Maps.desktop".
    if (appPackageName.substr(0, desktopPromotion.size()) == desktopPromotion)
        appPackageName.remove_prefix(desktopPromotion.size());
    return std::string(appPackageName);
}

}  // namespace cruscotto
