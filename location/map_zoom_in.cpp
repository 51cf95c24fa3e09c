/*
 * Passes a press straight to zoomMapArea() with the zoom-in step.
 */
#include "location/map_zoom_in.hpp"

#include "location/map_tile.hpp"
#include "location/map_zoom.hpp"

namespace cruscotto {

void MapZoomIn::pressed() { zoomMapArea(*this, &MapTile::zoomIn, "VVV::: ZoomIn Mouse Up"); }

}  // namespace cruscotto
