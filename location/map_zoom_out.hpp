#pragma once
// The map's zoom-out button: a press released over its object zooms the map on "MapArea" out
// one step and plays the click.
#include <string_view>

#include "engine/component.hpp"

namespace cruscotto {

class MapZoomOut : public Component {
public:
    static constexpr std::string_view kind = "MapZoomOut";
    std::string_view typeName() const override { return kind; }
    void releasedOver() override;
};

}  // namespace cruscotto
