/*
 * Passes the press to the MapTile, whose next update sees the changed scale and asks for a
 * picture.
 */
#include "location/map_zoom_in.hpp"

#include "core/camera_animator.hpp"
#include "engine/scene.hpp"
#include "location/map_tile.hpp"

namespace cruscotto {

void MapZoomIn::pressed() {
    log("VVV::: ZoomIn Mouse Up");
    scene().require("MapArea").component<MapTile>().zoomIn();
    CameraAnimator* controller = CameraAnimator::getInstance();
    // Thrown after the zoom, so the new scale stays.
    if (!controller)
        throw MissingComponent("no dashboard controller (CameraAnimator) for the click");
    controller->PlaySound();
}

}  // namespace cruscotto
