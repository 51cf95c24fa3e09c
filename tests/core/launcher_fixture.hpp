#pragma once
// The launcher's smallest scene: the dashboard controller on "AppGear" with its audio source and
// clips, the page digit, app buttons "Cylinder_k", the selector panel with its cells, and
// scripted apps with real PNG icons.
#include <memory>
#include <string>

#include "core/camera_animator.hpp"
#include "engine/scene.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/app_selection.hpp"
#include "launcher/app_selector_backdrop.hpp"
#include "launcher/close_app_selector.hpp"
#include "tests/support/headless_world.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto::testing {

inline AudioClipRef clip(const char* name) { return std::make_shared<AudioClip>(AudioClip{name}); }

inline CameraAnimator& addController(HeadlessWorld& w) {
    SceneObject& gear = w.add("AppGear");
    gear.addAudioSource();
    auto& c = w.attach<CameraAnimator>(gear);
    c.forwardAudio = clip("forward");
    c.backAudio = clip("back");
    c.launchAudio = clip("launch");
    c.textureDefault = std::make_shared<Texture>("empty-cell");
    w.addDigit("DIGIT_PAGE_NUM");
    return c;
}

inline AppLauncher& addAppButton(HeadlessWorld& w, int k) {
    SceneObject& b = w.add("Cylinder_" + std::to_string(k));
    b.pressSensitive = true;
    b.addRenderer();
    return w.attach<AppLauncher>(b);
}

inline void addSelectorPanel(HeadlessWorld& w, int cells = 23) {
    SceneObject& panel = w.add("AppPlaneGui");
    panel.setLocalPosition({-4.5f, 0.23f, 0.66f});
    for (int i = 0; i < cells; ++i) {
        SceneObject& cube = w.add("Cube (" + std::to_string(i) + ")", &panel);
        cube.pressSensitive = true;
        cube.addRenderer();
        w.attach<AppSelection>(cube);
        w.add("AppNameText (" + std::to_string(i) + ")", &panel).addTextMesh();
    }
}

// The selector's close control "SelectorClose" on the panel and its backdrop
// "SelectorBackdrop", inactive until the panel comes in.
inline CloseAppSelector& addSelectorClose(HeadlessWorld& w) {
    SceneObject& backdrop = w.add("SelectorBackdrop");
    backdrop.pressSensitive = true;
    backdrop.addRenderer();
    backdrop.setActive(false);
    w.attach<AppSelectorBackdrop>(backdrop);
    SceneObject& close = w.add("SelectorClose", &w.scene().require("AppPlaneGui"));
    close.pressSensitive = true;
    close.addRenderer();
    auto& c = w.attach<CloseAppSelector>(close);
    c.backdrop = &backdrop;
    return c;
}

// Scripted apps "app.N" labelled "App N", each with its own small PNG icon in dir.
inline void addApps(HeadlessWorld& w, const TempDir& dir, int count) {
    for (int i = 0; i < count; ++i) {
        std::string icon = dir.file("icon" + std::to_string(i) + ".png");
        writeBytes(icon, solidPng(4, 4, 0x20406080u + std::uint32_t(i)));
        w.platform.packages.apps.push_back(
            {"app." + std::to_string(i), "App " + std::to_string(i), icon});
    }
}

inline void onAndroid(HeadlessWorld& w) { w.platform.device.setPlatform(PlatformId::android); }

// The window program's device: an emulated Android device on a Linux desktop.
inline void onLinuxDesktop(HeadlessWorld& w) {
    onAndroid(w);
    w.platform.device.linuxDesktop = true;
}

// A scripted app with desktop categories, its own small PNG icon in dir.
inline void addDesktopApp(HeadlessWorld& w, const TempDir& dir, const std::string& package,
                          const std::string& label, std::vector<std::string> categories) {
    std::string icon = dir.file(package + ".png");
    writeBytes(icon, solidPng(4, 4, 0x30507090u + std::uint32_t(w.platform.packages.apps.size())));
    ScriptedApp app{package, label, icon};
    app.categories = std::move(categories);
    w.platform.packages.apps.push_back(std::move(app));
}

}  // namespace cruscotto::testing
