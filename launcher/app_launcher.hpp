#pragma once
// An app button of the carousel ("Cylinder_0".."Cylinder_63"): a tap starts the app bound to it
// or, while it is a promotion button, opens the promoted app's store page; a long press hands
// it to the dashboard controller and slides the app selector panel in. On a Linux desktop an
// unbound button promotes one of the desktop's own apps, which a tap starts, or, with none to
// offer, opens the selector for itself (launcher/desktop_promotion.hpp).
#include <string>
#include <vector>

#include "engine/component.hpp"

namespace cruscotto {

class DashboardController;

class AppLauncher : public Component {
public:
    static constexpr std::string_view kind = "AppLauncher";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;
    void pressed() override;
    void released() override;

    void checkForLongPress(float tim);
    void setAppPackageName(const std::string& appName, const std::string& appPackage, int _index);

    // Fields in declaration order.
    SceneObject* mySceneObject = nullptr;  // unset: the button's own object
    std::string AppName;
    std::string AppPackageName;
    int index = 0;
    float timePressed = 0;
    float timeDelayThreshold = 1.0f;
    bool LongPressExecuted = true;
    bool mouseDown = false;
    int casualAds = 0;
    // The promoted apps' package ids; left empty by the scene, the config's list is taken.
    std::vector<std::string> link;

private:
    void slideInStep();
    void promoteDesktopApp();
    // Hands this button to the controller for binding and slides the selector in.
    void offerBinding(DashboardController& controller);
};

}  // namespace cruscotto
