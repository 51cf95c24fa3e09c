#pragma once
// The 3D night-mode toggle: each release of a press on it switches the ambient light and the
// night light. Its state is its own, apart from the skin component's night-mode button.
#include "engine/component.hpp"

namespace cruscotto {

class NightModeEvent : public Component {
public:
    static constexpr std::string_view kind = "NightModeEvent";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void released() override;

    // Puts the toggle in that state and shows it, as a release that led there would, without
    // the log line: how the automatic night look switches.
    void setNightMode(bool on);

    bool nightMode = true;
    SceneObject* NightLight = nullptr;

private:
    void showNightMode();
};

}  // namespace cruscotto
