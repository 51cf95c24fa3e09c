#include "core/camera_animator.hpp"

#include <cmath>

#include "core/ads_controller.hpp"
#include "core/button_events.hpp"
#include "displays/digit_controller.hpp"
#include "engine/log_text.hpp"
#include "engine/number_format.hpp"
#include "engine/scene.hpp"
#include "engine/utf8.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/app_selection.hpp"
#include "location/tachimetro.hpp"
#include "platform/android_bridge.hpp"
#include "platform/services.hpp"
#include "widgets/auto_rotate.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {

namespace {

constexpr int appButtonCount = 64;
constexpr int selectorCellCount = 23;
constexpr size_t settingsLineCount = 100;

const std::string& appButtonName(int k) {
    static const auto names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < appButtonCount; ++i) n.push_back("Cylinder_" + numbers::integer(i));
        return n;
    }();
    return names[size_t(k)];
}

// At most maxUnits UTF-16 code units of a UTF-8 text, never splitting a character.
std::string cutToUtf16Units(const std::string& text, size_t maxUnits) {
    size_t units = 0, i = 0;
    while (i < text.size()) {
        size_t len = utf8::at(text, i).length;
        size_t u = len == 4 ? 2 : 1;
        if (units + u > maxUnits) break;
        units += u;
        i += len;
    }
    return text.substr(0, i);
}

size_t utf16Units(const std::string& text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size(); i += utf8::at(text, i).length)
        units += utf8::at(text, i).length == 4 ? 2 : 1;
    return units;
}

std::string quoted(const std::string& line) { return "\"" + logExcerpt(line) + "\""; }

}  // namespace

CameraAnimator& CameraAnimator::requireInstance() {
    if (instance) return *instance;
    throw MissingComponent("no dashboard controller registered");
}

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
        // restore runs again next frame; once a save that would replace the file has failed too,
        // the storage refuses writes and the restore stands with what it had set.
        if (!restoreGivenUp) LoadData();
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
        log("VVV::: CameraAnimator: no ButtonEvents on \"ButtonEventHost\", skin not applied");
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

std::string CameraAnimator::settingsFilePath() {
    return services().storage().dataDirectory() + "/settings.txt";
}

void CameraAnimator::SaveData() {
    std::vector<std::string> lines(settingsLineCount);
    lines[0] = numbers::general(nextAngle);
    lines[1] = numbers::integer(skinID);
    for (int k = 0; k < appButtonCount; ++k)
        if (SceneObject* button = scene().find(appButtonName(k)))
            lines[size_t(2 + k)] = button->component<AppLauncher>().AppPackageName;
    lines[66] = numbers::integer(widgetGearIndex);
    lines[67] = numbers::general(LogoGearAngle);
    lines[68] = numbers::general(kilometers);

    Storage& storage = services().storage();
    const std::string path = settingsFilePath();
    std::string error;
    bool saved = true;
    if (keepUnrestoredFile && storage.exists(path)) {
        // The stored bindings that did not restore would be lost with the old file.
        const std::string kept = path + ".broken";
        saved = storage.keepAside(path, kept, error);
        if (saved)
            log("VVV::: settings file could not be restored; kept as " + kept);
        else
            error = "could not keep the unrestorable file: " + error;
    }
    if (saved) {
        keepUnrestoredFile = false;
        saved = storage.writeAllLines(path, lines, error);
    }
    if (saved) {
        fileUnrestored = false;
        return;
    }
    if (fileUnrestored) {
        restoreGivenUp = true;
        throw StorageError("settings could not be restored or replaced: " + error);
    }
    throw StorageError("settings not saved, old file kept: " + error);
}

void CameraAnimator::restoreFails(const std::string& why) {
    keepUnrestoredFile = true;
    fileUnrestored = true;
    throw ParseError("settings not restored: " + why);
}

void CameraAnimator::LoadData() {
    Storage& storage = services().storage();
    const std::string path = settingsFilePath();
    const FileKind kind = storage.kindOf(path);
    if (kind != FileKind::regular && kind != FileKind::unknown) {
        keepUnrestoredFile = fileUnrestored = false;
        // Anything but a file is not ours to read, move or replace: the dashboard starts as
        // without a file, and saves fail until someone takes it away.
        if (kind != FileKind::none)
            log("VVV::: settings: " + path + " is " + std::string(kindName(kind)) +
                ", not a file; nothing restored");
        return;
    }
    std::string error;
    auto read = storage.readAllLines(path, error);
    if (!read) restoreFails(error);
    const std::vector<std::string>& lines = *read;
    if (lines.size() < 2)
        restoreFails(path + " has " + numbers::integer(std::int64_t(lines.size())) + " line(s)");

    auto integerLine = [&](size_t i) {
        auto v = numbers::parseInt32(lines[i]);
        if (!v)
            restoreFails(path + " line " + numbers::integer(std::int64_t(i + 1)) +
                         " is not a whole number: " + quoted(lines[i]));
        return *v;
    };
    auto floatLine = [&](size_t i) {
        auto v = numbers::parseFloat(lines[i]);
        if (!v)
            restoreFails(path + " line " + numbers::integer(std::int64_t(i + 1)) +
                         " is not a number: " + quoted(lines[i]));
        return *v;
    };

    nextAngle = float(integerLine(0));
    skinID = integerLine(1);

    if (installedApps) {
        // Line 3 + k binds button k; lines past the last button address no object.
        for (size_t i = 2; i < lines.size() && i - 2 < size_t(appButtonCount); ++i) {
            const std::string& package = lines[i];
            if (package.empty()) continue;
            SceneObject* button = scene().find(appButtonName(int(i - 2)));
            if (!button) continue;
            const auto& apps = *installedApps;
            for (size_t e = 0; e < apps.size(); ++e) {
                if (apps[e].packageName != package) continue;
                button->requireRenderer().material.mainTexture = apps[e].icon;
                AppLauncher& launcher = button->component<AppLauncher>();
                launcher.AppName = apps[e].AppLabel;
                launcher.AppPackageName = package;
                launcher.index = int(e);
                break;
            }
        }
    }

    if (lines.size() >= 69) {
        widgetGearIndex = integerLine(66);
        LogoGearAngle = floatLine(67);
        kilometers = floatLine(68);
    }
    keepUnrestoredFile = fileUnrestored = false;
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
                 "\", not restored");
        return;
    }
    try {
        apply(*target);
    } catch (const EngineError& e) {
        from.log(std::string("VVV::: CameraAnimator: ") + kind + " not restored: " + e.what());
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
                log(std::string("VVV::: CameraAnimator: Tachimetro not restored: ") + e.what());
            }
        } else {
            log("VVV::: CameraAnimator: no Tachimetro on \"TACHIMETRO\", not restored");
        }
        SaveKilometers(kilometers);
    } catch (const StorageError& e) {
        log(e.what());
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
    if (services().device().operatingSystem().find("Android") == std::string::npos) return;
    AndroidBridge& bridge = services().bridge();
    JavaRef player = bridge.classFor(androidPlayerClass);
    JavaRef activity = bridge.getStaticObject(player, "currentActivity");
    JavaRef packageManager = bridge.callObject(activity, "getPackageManager");
    JavaRef intent;
    bool refused = false;
    try {
        intent = bridge.callObject(packageManager, "getLaunchIntentForPackage", {packageName});
    } catch (const JavaException& e) {
        log("VVV::: Starting App Failed: " + packageName + " " + e.what());
        services().urls().openUrl(services().config().fallbackWebPage);
        refused = true;
    }
    if (!refused) {
        if (intent)
            bridge.callVoid(activity, "startActivity", {intent});
        else
            // Removed, no launcher entry, or an empty cell was bound: nothing to start.
            log("VVV::: Starting App Failed: " + packageName);
    }
    player.release();
    activity.release();
    packageManager.release();
    intent.release();
}

void CameraAnimator::NextAppSelectorPage(int direction) {
    playOnce(launchAudio);
    const int pages = installedAppCount / selectorCellCount;
    for (int i = 0; i < selectorCellCount; ++i) {
        const std::string n = numbers::integer(i);
        SceneObject* cube = scene().find("Cube (" + n + ")");
        if (!cube) continue;
        TextMesh& text = scene().require("AppNameText (" + n + ")").requireTextMesh();
        const int k = appSelectorPageIndex * selectorCellCount + i;
        std::string label, package;
        TextureRef texture = textureDefault;
        if (k >= 0 && k < installedAppCount) {
            if (!installedApps || size_t(k) >= installedApps->size())
                throw IndexOutOfRange("selector entry " + numbers::integer(k) +
                                      " is past the catalogue");
            const MyPackageInfo& app = (*installedApps)[size_t(k)];
            label = app.AppName;
            package = app.packageName;
            texture = app.icon;
        }
        text.text = utf16Units(label) >= 16 ? cutToUtf16Units(label, 14) : label;
        AppSelection& cell = cube->component<AppSelection>();
        cell.appPackage = package;
        cell.texture = texture;
        cube->requireRenderer().material.mainTexture = texture;
    }
    int n = appSelectorPageIndex + direction;
    if (n < 0) n = pages;
    appSelectorPageIndex = n % (pages + 1);
}

void CameraAnimator::ConfigureButton(const std::string& package, const TextureRef& texture) {
    playOnce(launchAudio);
    if (!ButtontoConfigure) throw MissingObject("no app button is waiting to be configured");
    ButtontoConfigure->requireRenderer().material.mainTexture = texture;
    AppLauncher& launcher = ButtontoConfigure->component<AppLauncher>();
    launcher.AppName = "";
    launcher.AppPackageName = package;
    launcher.index = 0;
    SaveData();
    log("VVV::: CameraAnimator:ConfigureButton();");
}

std::optional<std::vector<CameraAnimator::MyPackageInfo>> CameraAnimator::GetMyInstalledApps(
    const Services& platform) {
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
            auto image = platform.images().decode(*bytes, error);
            if (!image) {
                // The decoder is part of the guarded block: such an app is left out too.
                platform.log().write("VVV:::GetMyInstalledApps() app non labbeled : " +
                                     numbers::integer(i));
                continue;
            }
            info.icon = std::make_shared<Texture>("icon:" + info.packageName, std::move(*image));
            result.push_back(std::move(info));
        } catch (const JavaException&) {
            platform.log().write("VVV:::GetMyInstalledApps() app non labbeled : " +
                                 numbers::integer(i));
        }
    }
    return result;
}

Task CameraAnimator::AppList() {
    if (services().device().operatingSystem().find("Android") != std::string::npos) {
        installedApps = GetMyInstalledApps(services());
        installedAppCount = installedApps ? int(installedApps->size()) : 0;
    }
    NextAppSelectorPage(1);
    co_await nextFrame();
}

}  // namespace cruscotto
