/*
 * Checks that Rotate turns its player object down by a tenth of a degree a frame, wrapping within
 * one turn, and draws each frame with the angle held before that frame's decrement.
 */
#include "widgets/rotate.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

TEST(Rotate, SpinsTheObjectATenthOfADegreeAFrameWithinOneTurn) {
    testing::HeadlessWorld w;
    SceneObject& ornament = w.add("Ornament");
    auto& spin = w.attach<Rotate>(w.add("Spinner"));
    spin.player = &ornament;
    spin.Zrotation = 77;  // start-up resets it
    w.frames(1);
    EXPECT_EQ(ornament.localRotation(), quatFromEuler({0, 90, 90}));
    // Long enough to pass zero many times over.
    for (int i = 2; i <= 20000; ++i) {
        const float before = spin.Zrotation;
        w.frames(1);
        ASSERT_GE(spin.Zrotation, 0);
        ASSERT_LT(spin.Zrotation, 360);
        // Shifting by 180 keeps a small difference near zero across the wrap: 0.05 to 359.95 gives
        // 180.1 - 180 = 0.1.
        ASSERT_NEAR(wrap360(before - spin.Zrotation + 180) - 180, 0.1f, 1e-3) << i;
        ASSERT_EQ(ornament.localRotation(), quatFromEuler({before, 90, 90}));
    }
}

}  // namespace
}  // namespace cruscotto
