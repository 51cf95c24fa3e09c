#pragma once
// The ambient light colour: a touch in the lower half of the screen picks the hue from its
// horizontal position (left edge red, once round the colour circle to the right edge), or the
// cycling mode turns the hue slowly. An interface label takes the same colour. The hue is picked
// in the frames where a touch lands or moves there, and only by a touch on the screen itself (on
// nothing, or on the background): a touch on a control is that control's, so a press on the
// night-mode button or a page arrow leaves the light as that control sets it.
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "platform/screen.hpp"

namespace cruscotto {

class Log;

class changeLightColor : public Component {
public:
    static constexpr std::string_view kind = "changeLightColor";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // HSL to RGB: h in degrees, s and l in percent, alpha 0 to 1. Inputs out of range are
    // reported on log and used as they are; each channel is clamped to 0..1.
    static Color toRGB(float h, float s, float l, float alpha, Log& log);

    float chromoTerapColor = 0;
    bool chromoTerapyOn = false;
    PointerPosition mousePos;
    Color ambientColor;
    SceneObject* text = nullptr;
    // The pressable object behind the dashboard; a touch on it is still a pick. Set in the scene.
    SceneObject* background = nullptr;

private:
    static float HueToRGB(float p, float q, float t);
    void apply(Color c);
};

}  // namespace cruscotto
