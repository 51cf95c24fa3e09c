/*
 * Hands a press on, with the button's direction, to the shared CameraAnimator.
 */
#include "launcher/next_page.hpp"

#include "core/camera_animator.hpp"

namespace cruscotto {

void NextPage::pressed() { CameraAnimator::requireInstance().NextAppSelectorPage(direction); }

}  // namespace cruscotto
