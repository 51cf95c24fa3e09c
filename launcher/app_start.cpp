/*
 * Goes through the Java bridge from the player class to the current activity and its package
 * manager, asks that for the package's launch intent and hands the intent back to the activity.
 * Each call needs the reference got by the one before. A refused lookup and an empty intent are
 * handled apart.
 */
#include "launcher/app_start.hpp"

#include "engine/component.hpp"
#include "platform/android_bridge.hpp"
#include "platform/services.hpp"
#include "text/log_text.hpp"

namespace cruscotto {

void startApp(const Component& from, const std::string& packageName) {
    const Services& services = from.services();
    // Searched for anywhere in the system's name, so other text around it does not matter.
    if (services.device().operatingSystem().find("Android") == std::string::npos) return;
    AndroidBridge& bridge = services.bridge();
    JavaRef player = bridge.classFor(androidPlayerClass);
    JavaRef activity = bridge.getStaticObject(player, "currentActivity");
    JavaRef packageManager = bridge.callObject(activity, "getPackageManager");
    JavaRef intent;
    bool refused = false;
    try {
        intent = bridge.callObject(packageManager, "getLaunchIntentForPackage", {packageName});
    } catch (const JavaException& e) {
        from.log("VVV::: Starting App Failed: " + logQuote(packageName) + " " + logQuote(e.what()));
        services.urls().openUrl(services.config().fallbackWebPage);
        // intent is still empty after the exception; the flag keeps the same failure from being
        // logged a second time as a package without an intent.
        refused = true;
    }
    if (!refused) {
        if (intent)
            bridge.callVoid(activity, "startActivity", {intent});
        else
            // Removed, no launcher entry, or an empty cell was bound: nothing to start.
            from.log("VVV::: Starting App Failed: " + logQuote(packageName), LogLevel::warning);
    }
    player.release();
    activity.release();
    packageManager.release();
    intent.release();
}

}  // namespace cruscotto
