#include "core/camera_animator.hpp"

#include <cmath>

#include "core/ads_controller.hpp"
#include "displays/digit_controller.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"

namespace cruscotto {

CameraAnimator::~CameraAnimator() {
    if (instance == this) instance = nullptr;
}

void CameraAnimator::describe(Fields& f) {
    f("appSelectorPageIndex", appSelectorPageIndex);
    f("AppSelectorOpenng", AppSelectorOpenng);
    f("AppSelectorClosing", AppSelectorClosing);
    f("forwardAudio", forwardAudio);
    f("backAudio", backAudio);
    f("launchAudio", launchAudio);
    f("installedAppCount", installedAppCount);
    f("GUI_BUTTON_DOWN", GUI_BUTTON_DOWN);
    f("skinID", skinID);
    f("nextAngle", nextAngle);
    f("degreeAngle", degreeAngle);
    f("direction", direction);
    f("widgetGearIndex", widgetGearIndex);
    f("LogoGearAngle", LogoGearAngle);
    f("centerForwardPressed", centerForwardPressed);
    f("solouna", solouna);
    f("pageNum", pageNum);
    f("ButtontoConfigure", ButtontoConfigure);
    f("textureDefault", textureDefault);
    f("kilometers", kilometers);
}

void CameraAnimator::start() {
    CallAds();
    audioSource = object().audioSource();
    instance = this;
    AppList();
}

void CameraAnimator::update() {
    if (!solouna) {
        // A failing restore throws out of this routine, so solouna stays false and the whole
        // restore runs again next frame.
        LoadData();
        updateSkin();
        updatePageNumberIndicator();
        solouna = true;
    }
    if (degreeAngle == nextAngle) {
        if (centerForwardPressed) Animate(direction);
        return;
    }
    const float target = nextAngle;
    const float d = float(direction);
    const float s = std::fabs(target - degreeAngle) * 0.1f;
    float a = degreeAngle - s * d;
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    // Catches the backward crossing of 360 into 0; no other target snaps.
    if (target == 0 && direction == -1 && target - s < a && a < target + s) a = target;
    degreeAngle = a;
    object().setLocalEulerAngles({a, 0, 0});
}

void CameraAnimator::playOnce(const AudioClipRef& clip) {
    if (audioSource) audioSource->playOneShot(clip, 0.7f);
}

void CameraAnimator::PlaySound() { playOnce(forwardAudio); }

void CameraAnimator::PlaySound(int idx) {
    if (idx == 2)
        playOnce(backAudio);
    else
        PlaySound();
}

void CameraAnimator::Animate(int d) {
    CallAds();
    direction = d;
    pageNum = (pageNum - d) % 8;
    float a = float(pageNum * 45);
    if (a < 0) a += 360.0f;
    nextAngle = a;
    if (!centerForwardPressed) playOnce(d < 1 ? backAudio : forwardAudio);
    updatePageNumberIndicator();
    SaveData();
    log("VVV::: CameraAnimator:Animate();");
}

void CameraAnimator::updatePageNumberIndicator() {
    auto& digit = scene().require("DIGIT_PAGE_NUM").component<DigitController>("DigitController");
    int page = 8 - int(nextAngle / 45.0f);
    // Only a hand-edited settings file reaches a page outside the digit's range: show it
    // blank rather than fail, which would stall the first-frame restore for ever.
    if (page < 0 || page > 9) {
        digit.setOff();
        return;
    }
    digit.setNumber(page);
}

void CameraAnimator::updateSkin() {
    // Filled in with the skins; until then the scene's own skin shows.
}

Task CameraAnimator::CallAds() {
    co_await seconds(0);
    (void)AdsController::GetInstance();
}

// The settings file, the catalogue and the selector land with the launcher; until then the
// controller behaves as on a first run without a settings file.
void CameraAnimator::SaveData() {}
void CameraAnimator::LoadData() {}
void CameraAnimator::SaveKilometers(float total) {
    kilometers = total;
    SaveData();
}
void CameraAnimator::setButtonToConfigure(SceneObject* toConfigure) {
    playOnce(launchAudio);
    ButtontoConfigure = toConfigure;
}
void CameraAnimator::LauncheApp(const std::string& packageName) {
    (void)packageName;
    playOnce(launchAudio);
}
void CameraAnimator::NextAppSelectorPage(int direction) { (void)direction; }
void CameraAnimator::ConfigureButton(const std::string& package, const TextureRef& texture) {
    (void)package;
    (void)texture;
}
std::optional<std::vector<CameraAnimator::MyPackageInfo>> CameraAnimator::GetMyInstalledApps(
    const Services& platform) {
    (void)platform;
    return std::nullopt;
}

Task CameraAnimator::AppList() {
    if (platform().device().operatingSystem().find("Android") != std::string::npos) {
        installedApps = GetMyInstalledApps(platform());
        installedAppCount = installedApps ? int(installedApps->size()) : 0;
    }
    NextAppSelectorPage(1);
    co_await nextFrame();
}

}  // namespace cruscotto
