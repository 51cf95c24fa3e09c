#pragma once
// The panel beside the widget gear that gives the widget in front a readable place: it shows the
// content that belongs to that widget and hides the others, and with an ornament in front it
// shows nothing at all. It follows the gear's chosen widget from the press that chooses it.
#include <vector>

#include "engine/component.hpp"

namespace cruscotto {

class WidgetPanel : public Component {
public:
    static constexpr std::string_view kind = "WidgetPanel";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void update() override;

    // The object that carries the WidgetGearEngine.
    SceneObject* gear = nullptr;
    // contents[i] is shown while widgets[i] is in front.
    std::vector<SceneObject*> widgets;
    std::vector<SceneObject*> contents;
    // Shown under any content.
    SceneObject* backdrop = nullptr;
};

}  // namespace cruscotto
