#include "core/camera_animator.hpp"

#include <cmath>

#include "core/ads_controller.hpp"
#include "core/button_events.hpp"
#include "displays/digit_controller.hpp"
#include "engine/scene.hpp"
#include "launcher/app_buttons.hpp"
#include "launcher/app_catalogue.hpp"
#include "launcher/app_selector_page.hpp"
#include "launcher/app_start.hpp"
#include "launcher/desktop_promotion.hpp"
#include "location/tachimetro.hpp"
#include "platform/services.hpp"
#include "widgets/auto_rotate.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {

static_assert(SettingsRecord::packageCount == size_t(appButtonCount),
              "the settings file keeps one package per app button");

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
    f("textureClearCell", textureClearCell);
}

void CameraAnimator::start() {
    CallAds();
    audioSource = object().audioSource();
    registerInstance(*this);
    AppList();
}

void CameraAnimator::update() {
    if (!solouna) {
        // A failing restore throws out of this routine, so solouna stays false and the whole
        // restore runs again next frame; once a save that would replace the file has failed too,
        // the storage refuses writes and the restore stands with what it had set.
        if (!settingsFile.restoreGivenUp()) LoadData();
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
    SceneObject* host = scene().find("ButtonEventHost");
    auto* skins = host ? dynamic_cast<ButtonEvents*>(host->findComponent("ButtonEvents")) : nullptr;
    // Without the skin component the scene's own look stays; the restore must still complete.
    if (!skins) {
        log("VVV::: CameraAnimator: no ButtonEvents on \"ButtonEventHost\", skin not applied",
            LogLevel::warning);
        return;
    }
    skins->setSkinID(skinID);
    // A stored index with no picture shows skin 0; the record follows what is shown.
    skinID = skins->textIndex;
}

Task CameraAnimator::CallAds() {
    co_await seconds(0);
    (void)AdsController::GetInstance();
}

SettingsRecord CameraAnimator::heldSettings() const {
    SettingsRecord r;
    r.nextAngle = nextAngle;
    r.skinID = skinID;
    r.widgetGearIndex = widgetGearIndex;
    r.LogoGearAngle = LogoGearAngle;
    r.kilometers = kilometers;
    return r;
}

void CameraAnimator::SaveData() {
    SettingsRecord record = heldSettings();
    record.packages = appButtonPackages(scene());
    settingsFile.save(*this, record);
}

void CameraAnimator::LoadData() {
    auto reading = settingsFile.read(*this, heldSettings());
    if (!reading) return;
    // In line order: what was read before a line that fails stands.
    const SettingsRecord& stored = reading->record;
    nextAngle = stored.nextAngle;
    skinID = stored.skinID;
    if (installedApps) bindStoredAppButtons(scene(), *installedApps, stored.packages);
    widgetGearIndex = stored.widgetGearIndex;
    LogoGearAngle = stored.LogoGearAngle;
    kilometers = stored.kilometers;
    if (!reading->failure.empty()) settingsFile.restoreFails(reading->failure);
    settingsFile.restored();
    pushRestoredValues();
}

namespace {
// A scene without the gears, or a value the gears refuse, keeps their start-up state and the
// restore goes on: a restore that fails is retried every frame with the carousel standing still.
template <class T, class Apply>
void pushRestored(const Component& from, const char* objectName, const char* kind, Apply apply) {
    SceneObject* o = from.scene().find(objectName);
    T* target = o ? o->findComponent<T>() : nullptr;
    if (!target) {
        from.log(std::string("VVV::: CameraAnimator: no ") + kind + " on \"" + objectName +
                     "\", not restored",
                 LogLevel::warning);
        return;
    }
    try {
        apply(*target);
    } catch (const EngineError& e) {
        from.log(std::string("VVV::: CameraAnimator: ") + kind + " not restored: " + e.what(),
                 LogLevel::warning);
    }
}
}  // namespace

void CameraAnimator::pushRestoredValues() {
    pushRestored<AutoRotate>(*this, "GEAR_CONTROLLER", "AutoRotate", [this](AutoRotate& logo) {
        logo.setWidgetLogoAzimuth(LogoGearAngle);
    });
    pushRestored<WidgetGearEngine>(
        *this, "WidgetsGear", "WidgetGearEngine",
        [this](WidgetGearEngine& gear) { gear.setActualAzimuth(widgetGearIndex); });
    // The speedometer shows the total and hands it back through SaveKilometers, which saves
    // the file. If only that save fails the restore still counts as done: the carousel must not
    // stay frozen while the storage is unwritable, and the next trigger saves again. Without a
    // speedometer that gets that far, the controller writes the file back itself.
    try {
        SceneObject* o = scene().find("TACHIMETRO");
        if (auto* speedometer = o ? o->findComponent<Tachimetro>() : nullptr) {
            try {
                speedometer->setKilometers(kilometers);
                return;
            } catch (const StorageError&) {
                throw;
            } catch (const EngineError& e) {
                log(std::string("VVV::: CameraAnimator: Tachimetro not restored: ") + e.what(),
                    LogLevel::warning);
            }
        } else {
            log("VVV::: CameraAnimator: no Tachimetro on \"TACHIMETRO\", not restored",
                LogLevel::warning);
        }
        SaveKilometers(kilometers);
    } catch (const StorageError& e) {
        log(e.what(), LogLevel::warning);
    }
}

void CameraAnimator::SaveKilometers(float total) {
    kilometers = total;
    SaveData();
}

void CameraAnimator::setButtonToConfigure(SceneObject* toConfigure) {
    playOnce(launchAudio);
    ButtontoConfigure = toConfigure;
}

void CameraAnimator::LauncheApp(const std::string& packageName) {
    playOnce(launchAudio);
    startApp(*this, packageName);
}

void CameraAnimator::NextAppSelectorPage(int direction) {
    playOnce(launchAudio);
    showAppSelectorPage(scene(), installedApps, installedAppCount, appSelectorPageIndex,
                        textureDefault, services().device().onLinuxDesktop(), textureClearCell);
    appSelectorPageIndex = appSelectorPageAfter(appSelectorPageIndex, direction, installedAppCount);
}

void CameraAnimator::ConfigureButton(const std::string& package, const TextureRef& texture) {
    playOnce(launchAudio);
    if (!ButtontoConfigure) throw MissingObject("no app button is waiting to be configured");
    bindAppButton(*ButtontoConfigure, texture, "", package, 0);
    SaveData();
    log("VVV::: CameraAnimator:ConfigureButton();");
}

std::optional<std::vector<CameraAnimator::MyPackageInfo>> CameraAnimator::GetMyInstalledApps(
    const Services& platform) {
    return buildAppCatalogue(platform);
}

Task CameraAnimator::AppList() {
    if (services().device().operatingSystem().find("Android") != std::string::npos) {
        installedApps = GetMyInstalledApps(services());
        installedAppCount = installedApps ? int(installedApps->size()) : 0;
    }
    if (services().device().onLinuxDesktop() && installedApps)
        desktopPromoted = cruscotto::desktopPromotions(*installedApps, services().config(),
                                                       services().categoriesIn);
    NextAppSelectorPage(1);
    co_await nextFrame();
}

}  // namespace cruscotto
