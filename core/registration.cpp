/*
 * One function adds the component types of three folders to the registry it is handed; a type
 * added here needs its own header included above.
 */
#include "core/registration.hpp"

#include "core/ads_controller.hpp"
#include "core/animate_forward.hpp"
#include "core/camera_animator.hpp"
#include "displays/digit_controller.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/app_selection.hpp"
#include "launcher/next_page.hpp"

namespace cruscotto {

void registerAllComponents(ComponentRegistry& r) {
    // core/
    r.add<CameraAnimator>();
    r.add<AnimateForward>();
    r.add<AdsController>();
    // launcher/
    r.add<AppLauncher>();
    r.add<AppSelection>();
    r.add<NextPage>();
    // displays/
    r.add<DigitController>();
}

}  // namespace cruscotto
