/*
 * Translates the action text from the scene into a MediaAction and gives it to the MediaWidget on
 * the widget object when a press is released. An unknown text throws at that moment.
 */
#include "widgets/media_button.hpp"

#include <fmt/format.h>

#include "core/face/dashboard_controller.hpp"
#include "engine/scene.hpp"
#include "widgets/media_widget.hpp"

namespace cruscotto {

void MediaButton::describe(Fields& f) {
    f("widget", widget);
    f("action", action);
}

void MediaButton::releasedOver() {
    if (!widget) throw MissingObject("MediaButton: no widget set");
    MediaAction a;
    if (action == "previous")
        a = MediaAction::previous;
    else if (action == "play-pause")
        a = MediaAction::playPause;
    else if (action == "next")
        a = MediaAction::next;
    else
        throw ParseError(fmt::format("MediaButton: no action \"{}\"", action));
    // False when no player is followed or it does not allow the action; then there is no click.
    if (!widget->component<MediaWidget>().control(a)) return;
    if (DashboardController* sounds = DashboardController::getInstance()) sounds->PlaySound();
}

}  // namespace cruscotto
