#pragma once
// The dashboard controller as the components of the look and the widgets reach it: "AppGear"
// with its audio source and the three clips, and the page digit it draws on.
#include "core/camera_animator.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto::testing {

CameraAnimator& addController(HeadlessWorld& w);

}  // namespace cruscotto::testing
