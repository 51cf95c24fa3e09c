#pragma once
// The widget gear on "WidgetsGear": a ring of widgets that the widget button advances one by
// one. The gear lifts along its local z while it turns the shorter way to the new widget.
#include <vector>

#include "engine/component.hpp"
#include "engine/single_instance.hpp"

namespace cruscotto {

class WidgetGearEngine : public Component, public SingleInstance<WidgetGearEngine> {
public:
    static constexpr std::string_view kind = "WidgetGearEngine";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // The gear registered at start-up (getInstance, requireInstance).
    static constexpr std::string_view instanceName = "widget gear";

    void NextWidget();
    // Sets the target only: the gear turns there from where it stands in the next frames.
    void setActualAzimuth(int WidgetIndex);

    // Fields in declaration order.
    int actualWidgetIndex = 0;
    int maxWidget = 8;
    std::vector<SceneObject*> WidgetArray;
    float YpositionStable = 1.085f;
    float YpositionRotating = 1.25f;
    float actualAzimuth = 0;
    float WidgetAzimuth = 0;

private:
    float azimuthOf(int index) const;
    void setLocalZ(float z);
};

}  // namespace cruscotto
