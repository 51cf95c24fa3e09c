#pragma once
// The dashboard controller on "AppGear": turns the app carousel page by page, owns the shared
// sounds and input flags, the start-up order and the first-frame restore, and the record
// through which the launcher, the widget gear and the odometer reach the settings file.
#include <optional>
#include <string>
#include <vector>

#include "core/face/dashboard_controller.hpp"
#include "core/face/my_package_info.hpp"
#include "core/settings_file.hpp"
#include "engine/task.hpp"
#include "platform/audio.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class AudioSource;
class SceneObject;

class CameraAnimator final : public DashboardController {
public:
    // One installed app of the catalogue (core/face/my_package_info.hpp).
    using MyPackageInfo = cruscotto::MyPackageInfo;

    static constexpr std::string_view kind = "CameraAnimator";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // The controller registered at start-up; none before.
    static CameraAnimator* getInstance() {
        return dynamic_cast<CameraAnimator*>(DashboardController::getInstance());
    }
    // The same, throwing MissingComponent when there is none.
    static CameraAnimator& requireInstance() {
        return dynamic_cast<CameraAnimator&>(DashboardController::requireInstance());
    }

    void PlaySound() override;
    void PlaySound(int idx) override;
    void Animate(int direction) override;
    void updatePageNumberIndicator();
    void updateSkin();

    // Settings file.
    void SaveData() override;
    void LoadData();
    void SaveKilometers(float total) override;

    // App launcher.
    void setButtonToConfigure(SceneObject* toConfigure) override;
    void LauncheApp(const std::string& packageName) override;
    void NextAppSelectorPage(int direction) override;
    void ConfigureButton(const std::string& package, const TextureRef& texture) override;
    static std::optional<std::vector<MyPackageInfo>> GetMyInstalledApps(const Services& platform);
    Task AppList();
    // Picked once with the catalogue (launcher/desktop_promotion.hpp).
    const std::vector<size_t>& desktopPromotions() const override { return desktopPromoted; }

    // Advertising hook.
    Task CallAds();

    // Fields in declaration order; those in brackets are the shared ones, declared in the face:
    // appSelectorPageIndex, [AppSelectorOpenng, AppSelectorClosing], forwardAudio, backAudio,
    // launchAudio, audioSource, installedAppCount, [GUI_BUTTON_DOWN, skinID], nextAngle,
    // degreeAngle, direction, [installedApps, widgetGearIndex, LogoGearAngle,
    // centerForwardPressed], solouna, pageNum, [ButtontoConfigure, textureDefault], kilometers.
    int appSelectorPageIndex = 0;
    AudioClipRef forwardAudio;
    AudioClipRef backAudio;
    AudioClipRef launchAudio;
    AudioSource* audioSource = nullptr;
    int installedAppCount = 0;
    float nextAngle = 0;
    float degreeAngle = 0;
    int direction = 1;
    bool solouna = false;
    int pageNum = 0;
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
};

}  // namespace cruscotto
