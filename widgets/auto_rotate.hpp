#pragma once
// The logo spinner on "GEAR_CONTROLLER": follows a drag around the screen centre and spins
// slowly when left alone; every 30 degrees of drag turns the logo gear "GEAR_LOGO_WIDGETS"
// one step, and each release stores the logo gear's angle.
#include "engine/component.hpp"

namespace cruscotto {

class AutoRotate : public Component {
public:
    static constexpr std::string_view kind = "AutoRotate";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;
    void pressed() override;
    void released() override;

    void setWidgetLogoAzimuth(float azimuth);

    // Fields in declaration order.
    float rot = 0;
    bool mouseDown = false;
    float LogoNumber = 8;
    float logoStep = 0;
    float oldStepLogoAzimuth = 45;
    SceneObject* GEAR_WIDGETS = nullptr;
    float oldEventAngle = 0;
    float startEventAngle = 0;

private:
    // Degrees counter-clockwise about the screen centre, -180 to 180.
    float pointerAngle() const;
    void stepLogoGear(float by, float dragAngle);
    void applyLogoGear();
};

}  // namespace cruscotto
