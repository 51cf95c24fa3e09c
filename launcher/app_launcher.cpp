#include "launcher/app_launcher.hpp"

#include "core/camera_animator.hpp"
#include "engine/number_format.hpp"
#include "engine/scene.hpp"
#include "platform/services.hpp"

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
    if (link.empty()) link = services().config().promotedApps;
    if (!mySceneObject) mySceneObject = &object();
    if (link.empty()) throw IndexOutOfRange("no promoted app to offer: the list is empty");
    casualAds = services().random().range(0, int(link.size()));
    if (auto tex =
            services().resources().loadTexture("AutoPubblicita/ico" + numbers::integer(casualAds)))
        if (auto* r = object().renderer()) r->material.mainTexture = tex;
    AppPackageName = "market://details?id=" + link[size_t(casualAds)];
    AppName = "";
    index = 0;
}

void AppLauncher::update() {
    checkForLongPress(timeDelayThreshold);
    slideInStep();
}

void AppLauncher::checkForLongPress(float tim) {
    if (mouseDown) {
        timePressed = time();
        mouseDown = false;
    }
    if (time() - timePressed > tim && !LongPressExecuted) {
        CameraAnimator& c = CameraAnimator::requireInstance();
        c.setButtonToConfigure(mySceneObject);
        LongPressExecuted = true;
        c.AppSelectorOpenng = true;
        c.AppSelectorClosing = false;
    }
}

// Every app button takes this step, so the panel's speed grows with the number of buttons.
void AppLauncher::slideInStep() {
    CameraAnimator* c = CameraAnimator::getInstance();
    if (!c || !c->AppSelectorOpenng) return;
    SceneObject& panel = scene().require("AppPlaneGui");
    Vec3 p = panel.localPosition();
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
    CameraAnimator& c = CameraAnimator::requireInstance();
    if (!c.GUI_BUTTON_DOWN && !LongPressExecuted) {
        LongPressExecuted = true;
        if (AppPackageName.find("market://") != std::string::npos)
            services().urls().openUrl(AppPackageName);
        else
            c.LauncheApp(AppPackageName);
    }
    LongPressExecuted = true;
}

void AppLauncher::setAppPackageName(const std::string& appName, const std::string& appPackage,
                                    int _index) {
    AppName = appName;
    AppPackageName = appPackage;
    index = _index;
}

}  // namespace cruscotto
