/*
 * Builds the AppGear object with the controller, its audio source and clips, and the page digit,
 * so that all are present before the caller runs the first frame.
 */
#include "tests/support/controller_rig.hpp"

#include <memory>

namespace cruscotto::testing {

CameraAnimator& addController(HeadlessWorld& w) {
    SceneObject& gear = w.add("AppGear");
    gear.addAudioSource();
    auto& c = w.attach<CameraAnimator>(gear);
    c.forwardAudio = std::make_shared<AudioClip>(AudioClip{"forward"});
    c.backAudio = std::make_shared<AudioClip>(AudioClip{"back"});
    c.launchAudio = std::make_shared<AudioClip>(AudioClip{"launch"});
    w.addDigit("DIGIT_PAGE_NUM");
    return c;
}

}  // namespace cruscotto::testing
