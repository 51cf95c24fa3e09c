#pragma once
// What both map zoom buttons do: log their line, take one zoom step of the map on "MapArea" and
// play the click.
#include <string_view>

namespace cruscotto {

class Component;
class MapTile;

void zoomMapArea(const Component& button, void (MapTile::*step)(), std::string_view logLine);

}  // namespace cruscotto
