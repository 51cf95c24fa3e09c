#pragma once
// The dashboard controller on "AppGear": turns the app carousel page by page, owns the shared
// sounds and input flags, the start-up order and the first-frame restore, and the record
// through which the launcher, the widget gear and the odometer reach the settings file.
#include <optional>
#include <string>
#include <vector>

#include "core/settings_file.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "launcher/my_package_info.hpp"
#include "platform/audio.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class AudioSource;
class SceneObject;

class CameraAnimator : public Component {
public:
    // One installed app of the catalogue (launcher/my_package_info.hpp).
    using MyPackageInfo = cruscotto::MyPackageInfo;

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
    // On a Linux desktop: the catalogue entries that unbound app buttons offer, picked once with
    // the catalogue (launcher/desktop_promotion.hpp); empty elsewhere.
    const std::vector<size_t>& desktopPromotions() const { return desktopPromoted; }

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
    // On a Linux desktop, what an empty selector cell shows: choosing it clears the button.
    TextureRef textureClearCell;

private:
    void playOnce(const AudioClipRef& clip);
    // The record's values as the controller holds them, without the buttons' packages.
    SettingsRecord heldSettings() const;
    void pushRestoredValues();

    SettingsFile settingsFile;
    std::vector<size_t> desktopPromoted;
    static inline CameraAnimator* instance = nullptr;
};

}  // namespace cruscotto
