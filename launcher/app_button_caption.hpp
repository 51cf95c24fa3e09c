#pragma once
// The name under an app button ("CylinderName_0".."CylinderName_63", each a child of its
// button), so a driver knows what a tap starts: the installed app's label, of the bound app or of
// the app a Linux desktop promotes; nothing for a store link or a button that offers binding. The
// text follows the button's package from frame to frame and is fitted to its maxWidth (with an
// ellipsis on a Linux desktop, where it keeps to its minSize).
#include <string>

#include "engine/component.hpp"

namespace cruscotto {

class AppLauncher;

class AppButtonCaption : public Component {
public:
    static constexpr std::string_view kind = "AppButtonCaption";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override { f("button", button); }
    void update() override;

    SceneObject* button = nullptr;  // unset: the object's parent

private:
    void findLauncher(SceneObject* b);
    void show();

    // The button's launcher, looked up once for that button: a lookup by kind each frame, for
    // 64 captions, was a fifth of the headless frame. The object's parent too, which never
    // changes: 64 objects less to reach into each frame.
    const SceneObject* launcherOf = nullptr;
    const AppLauncher* launcher = nullptr;
    SceneObject* parent = nullptr;
    bool shown = false;
    std::string shownFor;
};

}  // namespace cruscotto
