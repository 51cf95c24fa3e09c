/*
 * Closes the selector on a press through the same closeAppSelector call as the close control.
 */
#include "launcher/app_selector_backdrop.hpp"

#include "core/face/dashboard_controller.hpp"
#include "launcher/close_app_selector.hpp"

namespace cruscotto {

void AppSelectorBackdrop::pressed() { closeAppSelector(DashboardController::requireInstance()); }

}  // namespace cruscotto
