#pragma once
// What the components beside the dashboard controller may know of it: the flags and values they
// share with it, and the operations they call (its sounds, the settings file, binding an app to a
// button). The controller itself (CameraAnimator, on "AppGear") implements it; the components
// include this face, never the controller, so the controller may include them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/face/my_package_info.hpp"
#include "engine/component.hpp"
#include "engine/single_instance.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class SceneObject;

class DashboardController : public Component, public SingleInstance<DashboardController> {
public:
    static constexpr std::string_view instanceName = "dashboard controller";

    // The forward click once at volume 0.7; with idx 2 the backward click instead.
    virtual void PlaySound() = 0;
    virtual void PlaySound(int idx) = 0;
    // One page step of the carousel: +1 forward, -1 backward.
    virtual void Animate(int direction) = 0;

    // The whole settings file, rewritten from what the controller holds.
    virtual void SaveData() = 0;
    // The odometer's total in metres, then SaveData.
    virtual void SaveKilometers(float total) = 0;

    // The app button a long press hands over, with the selector sound.
    virtual void setButtonToConfigure(SceneObject* toConfigure) = 0;
    virtual void LauncheApp(const std::string& packageName) = 0;
    virtual void NextAppSelectorPage(int direction) = 0;
    // Binds the chosen app to the button handed over, and saves.
    virtual void ConfigureButton(const std::string& package, const TextureRef& texture) = 0;
    // On a Linux desktop: the catalogue entries that unbound app buttons offer; empty elsewhere.
    virtual const std::vector<std::size_t>& desktopPromotions() const = 0;

    // The shared fields, in the controller's declaration order; the controller holds the rest.
    bool AppSelectorOpenng = false;
    bool AppSelectorClosing = false;
    bool GUI_BUTTON_DOWN = false;
    int skinID = 0;
    std::optional<std::vector<MyPackageInfo>> installedApps;
    int widgetGearIndex = 0;
    float LogoGearAngle = 0;
    bool centerForwardPressed = false;
    SceneObject* ButtontoConfigure = nullptr;
    TextureRef textureDefault;
};

}  // namespace cruscotto
