#pragma once
// The dashboard controller on "AppGear": turns the app carousel page by page, owns the shared
// sounds and input flags, the start-up order and the first-frame restore, and the record
// through which the launcher, the widget gear and the odometer reach the settings file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/task.hpp"
#include "platform/audio.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class AudioSource;
class SceneObject;

class CameraAnimator : public Component {
public:
    // One installed app of the catalogue.
    struct MyPackageInfo {
        std::int64_t firstInstallTime = 0;
        std::int64_t lastUpdateTime = 0;
        std::string packageName;
        std::int32_t versionCode = 0;
        std::string versionName;
        std::string AppLabel;
        TextureRef icon;
        std::string AppName;
    };

    static constexpr std::string_view kind = "CameraAnimator";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;
    ~CameraAnimator() override;

    // The controller registered at start-up; none before.
    static CameraAnimator* getInstance() { return instance; }
    // The same, throwing MissingComponent when there is none.
    static CameraAnimator& requireInstance();

    void PlaySound();
    void PlaySound(int idx);
    void Animate(int direction);
    void updatePageNumberIndicator();
    void updateSkin();

    // Settings file.
    void SaveData();
    void LoadData();
    void SaveKilometers(float total);

    // App launcher.
    void setButtonToConfigure(SceneObject* toConfigure);
    void LauncheApp(const std::string& packageName);
    void NextAppSelectorPage(int direction);
    void ConfigureButton(const std::string& package, const TextureRef& texture);
    static std::optional<std::vector<MyPackageInfo>> GetMyInstalledApps(const Services& platform);
    Task AppList();

    // Advertising hook.
    Task CallAds();

    // Fields in declaration order.
    int appSelectorPageIndex = 0;
    bool AppSelectorOpenng = false;
    bool AppSelectorClosing = false;
    AudioClipRef forwardAudio;
    AudioClipRef backAudio;
    AudioClipRef launchAudio;
    AudioSource* audioSource = nullptr;
    int installedAppCount = 0;
    bool GUI_BUTTON_DOWN = false;
    int skinID = 0;
    float nextAngle = 0;
    float degreeAngle = 0;
    int direction = 1;
    std::optional<std::vector<MyPackageInfo>> installedApps;
    int widgetGearIndex = 0;
    float LogoGearAngle = 0;
    bool centerForwardPressed = false;
    bool solouna = false;
    int pageNum = 0;
    SceneObject* ButtontoConfigure = nullptr;
    TextureRef textureDefault;
    float kilometers = 0;

private:
    void playOnce(const AudioClipRef& clip);
    std::string settingsFilePath();
    [[noreturn]] void restoreFails(const std::string& why);
    void pushRestoredValues();

    // The file on disk failed to restore: keep it aside before anything replaces it.
    bool keepUnrestoredFile = false;
    // The file on disk failed to restore and no save has replaced it yet.
    bool fileUnrestored = false;
    // A save that would have replaced the unrestorable file failed: the restore is not retried.
    bool restoreGivenUp = false;
    static inline CameraAnimator* instance = nullptr;
};

}  // namespace cruscotto
