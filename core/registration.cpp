#include "core/registration.hpp"

#include "core/ads_controller.hpp"
#include "core/animate_forward.hpp"
#include "core/camera_animator.hpp"
#include "displays/digit_controller.hpp"

namespace cruscotto {

void registerAllComponents(ComponentRegistry& r) {
    // core/
    r.add<CameraAnimator>();
    r.add<AnimateForward>();
    r.add<AdsController>();
    // displays/
    r.add<DigitController>();
}

}  // namespace cruscotto
