/*
 * Passes a press on to closeAppSelector, the path the close control also takes.
 */
#include "launcher/app_selector_backdrop.hpp"

#include "core/camera_animator.hpp"
#include "launcher/close_app_selector.hpp"

namespace cruscotto {

void AppSelectorBackdrop::pressed() { closeAppSelector(CameraAnimator::requireInstance()); }

}  // namespace cruscotto
