/*
 * Runs a zoom button's action in order: log on the button, step the scene's map, play the click.
 */
#include "location/map_zoom.hpp"

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "location/map_tile.hpp"

namespace cruscotto {

void zoomMapArea(const Component& button, void (MapTile::*step)(), std::string_view logLine) {
    button.log(logLine);
    (button.scene().require("MapArea").component<MapTile>().*step)();
    DashboardController::requireInstance().PlaySound();
}

}  // namespace cruscotto
