#pragma once
// The HUD look (config look.hud), for a screen read as its reflection in the windscreen, where
// every pixel that is not black shows as a veil over the road. What is only surface goes black:
// the background and the frames round the app buttons, every shaded surface without a picture
// (plates, bezels, control bodies, bands, gears), the skin's overlay of accent lines and glows,
// the digits' unlit segments and the interface buttons' panels. Dial faces wear their HUD
// pictures where the resources hold one (a picture named as the face's with "_hud": a black face,
// its marks in one colour), and every text takes hudColor. Marks (lit segments, needles, glyphs),
// app icons and the map keep their colours, and the ambient light and the night look light the
// scene as ever. Applied on the first frame, once every start routine has chosen its pictures.
#include <string_view>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace cruscotto {

class HudLook : public Component {
public:
    static constexpr std::string_view kind = "HudLook";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void update() override;

    // The one colour of every text.
    Color hudColor{0.42f, 0.86f, 1.0f, 1};
    // The look has been applied.
    bool applied = false;

private:
    void apply();
};

}  // namespace cruscotto
