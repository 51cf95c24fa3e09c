/*
 * Passes a release over the button to zoomMapArea() with the zoom-out step.
 */
#include "location/map_zoom_out.hpp"

#include "location/map_tile.hpp"
#include "location/map_zoom.hpp"

namespace cruscotto {

void MapZoomOut::releasedOver() {
    zoomMapArea(*this, &MapTile::zoomOut, "VVV::: ZoomOut Mouse Up");
}

}  // namespace cruscotto
