/*
 * Reads the installed packages through the Android bridge into a list of records, and looks
 * records up by package name. buildAppCatalogue fetches a package list and an application list and
 * walks them by one index: the first gives names, versions and times, the second the label and
 * icon. A record joins the result only once its icon texture exists.
 */
#include "launcher/app_catalogue.hpp"

#include "platform/android_bridge.hpp"
#include "platform/image_decoder.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

// Pixels past the size shown would be memory for nothing.
constexpr PictureLimits iconLimits{4096, 4096, appIconSide, appIconSide};

}  // namespace

std::optional<std::vector<MyPackageInfo>> buildAppCatalogue(const Services& platform) {
    // Returning none says there is no catalogue on this platform; an Android device where no
    // package qualifies gives an empty vector instead.
    if (platform.device().platform() != PlatformId::android) return std::nullopt;
    AndroidBridge& bridge = platform.bridge();
    JavaRef player = bridge.classFor(androidPlayerClass);
    JavaRef activity = bridge.getStaticObject(player, "currentActivity");
    JavaRef managerClass = bridge.classFor("android.content.pm.PackageManager");
    const std::int32_t getMetaData = bridge.getStaticInt(managerClass, "GET_META_DATA");
    JavaRef packageManager = bridge.callObject(activity, "getPackageManager");
    JavaRef packages = bridge.callObject(packageManager, "getInstalledPackages", {0});
    JavaRef applications =
        bridge.callObject(packageManager, "getInstalledApplications", {getMetaData});
    const std::int32_t n = bridge.callInt(packages, "size");

    std::vector<MyPackageInfo> result;
    // Must come before reserve: a negative n cast to size_t would ask for an enormous allocation.
    if (n <= 0) return result;
    result.reserve(size_t(n));
    for (std::int32_t i = 0; i < n; ++i) {
        MyPackageInfo info;
        JavaRef packageInfo = bridge.callObject(packages, "get", {i});
        JavaRef applicationInfo = bridge.callObject(applications, "get", {i});
        info.firstInstallTime = bridge.getLongField(packageInfo, "firstInstallTime");
        info.packageName = bridge.getStringField(packageInfo, "packageName").value_or("");
        info.lastUpdateTime = bridge.getLongField(packageInfo, "lastUpdateTime");
        info.versionCode = bridge.getIntField(packageInfo, "versionCode");
        info.versionName = bridge.getStringField(packageInfo, "versionName").value_or("");
        // A JavaException from the label, the plugin class or the icon drops this one app. The
        // field reads above stand outside the block, so an exception there ends the whole build.
        try {
            info.AppName =
                bridge.callString(packageManager, "getApplicationLabel", {applicationInfo})
                    .value_or("");
            info.AppLabel =
                bridge.callString(packageManager, "getApplicationLabel", {applicationInfo})
                    .value_or("");
            JavaRef plugin = bridge.classFor("com.plug.mervo.vexagetappicon.PluginClass");
            auto bytes =
                bridge.callStaticBytes(plugin, "getIcon", {packageManager, applicationInfo});
            if (!bytes) continue;
            std::string error;
            info.icon = platform.images().texture(std::string(appIconPrefix) + info.packageName,
                                                  std::move(*bytes), iconLimits, error);
            if (!info.icon) {
                // The decoder is part of the guarded block: such an app is left out too.
                platform.log().write("VVV:::GetMyInstalledApps() app non labbeled : " +
                                     numbers::integer(i));
                continue;
            }
            // Left-out apps leave no gap: if entry 0 fails and entry 1 succeeds, entry 1 gets
            // index 0. A catalogue index is therefore not a position in the package manager's
            // list.
            result.push_back(std::move(info));
        } catch (const JavaException&) {
            platform.log().write("VVV:::GetMyInstalledApps() app non labbeled : " +
                                 numbers::integer(i));
        }
    }
    return result;
}

// Searches from the front, so the first of two equal names wins.
std::optional<size_t> catalogueIndexOf(const std::vector<MyPackageInfo>& apps,
                                       std::string_view package) {
    for (size_t i = 0; i < apps.size(); ++i)
        if (apps[i].packageName == package) return i;
    return std::nullopt;
}

// An absent catalogue, an unknown package and an app with an empty label all give the same empty
// text.
std::string catalogueLabelOf(const std::optional<std::vector<MyPackageInfo>>& apps,
                             std::string_view package) {
    if (!apps) return "";
    const auto i = catalogueIndexOf(*apps, package);
    return i ? (*apps)[*i].AppLabel : "";
}

}  // namespace cruscotto
