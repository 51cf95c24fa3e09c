#pragma once
// The map's zoom-in button: a press on its object zooms the map on "MapArea" in one step and
// plays the click. It acts on the press, unlike the zoom-out button.
#include <string_view>

#include "engine/component.hpp"

namespace cruscotto {

class MapZoomIn : public Component {
public:
    static constexpr std::string_view kind = "MapZoomIn";
    std::string_view typeName() const override { return kind; }
    void pressed() override;
};

}  // namespace cruscotto
