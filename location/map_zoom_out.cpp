/*
 * Passes the release to the MapTile, which widens its scale up to a limit and fetches in a later
 * update.
 */
#include "location/map_zoom_out.hpp"

#include "core/camera_animator.hpp"
#include "engine/scene.hpp"
#include "location/map_tile.hpp"

namespace cruscotto {

void MapZoomOut::releasedOver() {
    log("VVV::: ZoomOut Mouse Up");
    scene().require("MapArea").component<MapTile>().zoomOut();
    CameraAnimator* controller = CameraAnimator::getInstance();
    // The zoom has already happened when this throws.
    if (!controller)
        throw MissingComponent("no dashboard controller (CameraAnimator) for the click");
    controller->PlaySound();
}

}  // namespace cruscotto
