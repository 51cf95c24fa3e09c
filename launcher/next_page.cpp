/*
 * Passes a press on to the controller with this button's direction.
 */
#include "launcher/next_page.hpp"

#include "core/face/dashboard_controller.hpp"

namespace cruscotto {

void NextPage::pressed() { DashboardController::requireInstance().NextAppSelectorPage(direction); }

}  // namespace cruscotto
