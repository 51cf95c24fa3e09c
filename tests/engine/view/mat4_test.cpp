/*
 * Pins linearDeterminant as a signed volume scale, whose sign tells a mirrored frame from an
 * unmirrored one.
 */
#include "engine/view/mat4.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

TEST(Mat4, LinearDeterminantIsTheVolumeScaleAndNegativeWhenMirrored) {
    EXPECT_FLOAT_EQ(linearDeterminant(Mat4{}), 1);
    Quat turn = quatFromEuler({30, 60, 90});
    // 2 * 3 * 4 = 24; the offset and the turn add nothing.
    EXPECT_NEAR(linearDeterminant(Mat4::trs({5, 6, 7}, turn, {2, 3, 4})), 24, 1e-4);
    EXPECT_NEAR(linearDeterminant(Mat4::trs({0, 0, 0}, turn, {-1, 1, 1})), -1, 1e-5);
    EXPECT_LT(linearDeterminant(Mat4::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0})), 0)
        << "the view turns the scene's right-handed frame into a left-handed one";
}

}  // namespace
}  // namespace cruscotto
