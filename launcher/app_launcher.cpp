/*
 * Tells a tap from a long press on an app button and acts on it. start() writes a promotion into
 * AppPackageName, and the form of that string later tells released() whether to open a store page,
 * start an app or offer binding. pressed() arms the timing and update() runs it; the hold or the
 * release, whichever is first, sets LongPressExecuted, so a press acts at most once. The sliding
 * panel is shared by the buttons through the controller's AppSelectorOpenng and AppSelectorClosing
 * flags.
 */
#include "launcher/app_launcher.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "launcher/app_buttons.hpp"
#include "launcher/desktop_promotion.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void AppLauncher::describe(Fields& f) {
    f("mySceneObject", mySceneObject);
    f("AppName", AppName);
    f("AppPackageName", AppPackageName);
    f("index", index);
    f("timePressed", timePressed);
    f("timeDelayThreshold", timeDelayThreshold);
    f("LongPressExecuted", LongPressExecuted);
    f("mouseDown", mouseDown);
    f("casualAds", casualAds);
    f("link", link);
}

void AppLauncher::start() {
    if (!mySceneObject) mySceneObject = &object();
    if (services().device().onLinuxDesktop()) return promoteDesktopApp();
    if (link.empty()) link = services().config().promotedApps;
    if (link.empty()) throw IndexOutOfRange("no promoted app to offer: the list is empty");
    casualAds = services().random().range(0, int(link.size()));
    // One number picks both the icon and the link entry, so the icons must be numbered in the
    // list's order: 3 loads "AutoPubblicita/ico3" and promotes link[3].
    if (auto tex =
            services().resources().loadTexture("AutoPubblicita/ico" + numbers::integer(casualAds)))
        if (auto* r = object().renderer()) r->material.mainTexture = tex;
    AppPackageName = "market://details?id=" + link[size_t(casualAds)];
    AppName = "";
    index = 0;
}

// The fields are emptied before anything can return early, so a button left without a promotion
// has an empty AppPackageName, which released() takes as the sign to offer binding.
void AppLauncher::promoteDesktopApp() {
    AppName = "";
    index = 0;
    casualAds = 0;
    AppPackageName = "";
    DashboardController* c = DashboardController::getInstance();
    Renderer* r = object().renderer();
    if (!c) return;
    const std::vector<size_t>& offered = c->desktopPromotions();
    const auto which = promotionFor(appButtonIndex(object().name()).value_or(0), offered.size());
    if (!which || !c->installedApps) {
        // The empty cell's picture, a "+", says that a tap chooses an app for the button.
        if (r && c->textureDefault) r->material.mainTexture = c->textureDefault;
        return;
    }
    casualAds = int(*which);
    // Two lookups: *which is a place in the offered list, and the value there is the catalogue
    // index. With offered {7, 2}, button 1 shows catalogue entry 2.
    const MyPackageInfo& app = c->installedApps->at(offered[*which]);
    if (r) r->material.mainTexture = app.icon;
    AppPackageName = std::string(desktopPromotion) + app.packageName;
}

// Mostly neither a press to time nor a panel to slide: the frame's check stays a few
// instructions for each of the 64 buttons.
void AppLauncher::update() {
    if (mouseDown || !LongPressExecuted) checkForLongPress(timeDelayThreshold);
    const DashboardController* c = DashboardController::getInstance();
    if (c && c->AppSelectorOpenng) slideInStep();
}

void AppLauncher::checkForLongPress(float tim) {
    // mouseDown means a press not yet timed, not a finger still down. The time must be taken
    // before the comparison below, or an earlier press's timePressed would make this one long at
    // once. With a threshold of 1, a press timed at 10.0 becomes long in the first frame after
    // 11.0.
    if (mouseDown) {
        timePressed = time();
        mouseDown = false;
    }
    if (!LongPressExecuted && time() - timePressed > tim) {
        offerBinding(DashboardController::requireInstance());
        LongPressExecuted = true;
    }
}

void AppLauncher::offerBinding(DashboardController& c) {
    c.setButtonToConfigure(mySceneObject);
    c.AppSelectorOpenng = true;
    c.AppSelectorClosing = false;
}

// Every app button takes this step, so the panel's speed grows with the number of buttons.
void AppLauncher::slideInStep() {
    DashboardController* c = DashboardController::getInstance();
    if (!c || !c->AppSelectorOpenng) return;
    SceneObject& panel = scene().require("AppPlaneGui");
    Vec3 p = panel.localPosition();
    // A step covers a 500th of the distance left, from -4.5 to -4.491 for instance, so the panel
    // slows down and would not land on 0; within 0.01 counts as arrived. Clearing the flag ends
    // the steps of the other buttons too.
    if (double(p.x) < -0.01) {
        panel.setLocalPosition({p.x + (0 - p.x) / 500, p.y, p.z});
    } else {
        c->AppSelectorOpenng = false;
    }
}

void AppLauncher::pressed() {
    LongPressExecuted = false;
    mouseDown = true;
}

void AppLauncher::released() {
    DashboardController& c = DashboardController::requireInstance();
    if (!c.GUI_BUTTON_DOWN && !LongPressExecuted) {
        LongPressExecuted = true;
        const bool desktop = services().device().onLinuxDesktop();
        // The store link is tested first because it means the same on each platform; an empty name
        // offers binding only on the desktop.
        if (AppPackageName.find("market://") != std::string::npos)
            services().urls().openUrl(AppPackageName);
        else if (desktop && AppPackageName.empty())
            offerBinding(c);
        else if (desktop)
            c.LauncheApp(packageToStart(AppPackageName));
        else
            c.LauncheApp(AppPackageName);
    }
    // Needed also when GUI_BUTTON_DOWN kept the tap from acting: otherwise update() would go on
    // timing and offer binding after the release.
    LongPressExecuted = true;
}

void AppLauncher::setAppPackageName(const std::string& appName, const std::string& appPackage,
                                    int _index) {
    AppName = appName;
    AppPackageName = appPackage;
    index = _index;
}

}  // namespace cruscotto
