/*
 * Checks the conversion from Euler angles to quaternions and back, the order of the three turns,
 * and the wrapping of angles into 0 to 360. Most cases go through both conversions, so they
 * compare angles and not quaternion parts.
 */
#include "engine/math.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cruscotto {
namespace {

// Distance the short way round the circle: 359.9995 and 0 are 0.0005 apart, not almost 360.
float angleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

struct EulerCase {
    Vec3 in;
    Vec3 readBack;
};

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360) {
    auto [in, expected] = GetParam();
    Vec3 out = eulerFromQuat(quatFromEuler(in));
    EXPECT_LT(angleGap(out.x, expected.x), 1e-3f) << out.x;
    EXPECT_LT(angleGap(out.y, expected.y), 1e-3f) << out.y;
    EXPECT_LT(angleGap(out.z, expected.z), 1e-3f) << out.z;
    // angleGap would accept 360 for 0, so the range is checked separately.
    for (float v : {out.x, out.y, out.z}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 360.0f);
    }
}

// Inputs outside the range come back wrapped: 495 - 360 = 135, and -170 + 360 = 190.
INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{351, 0, 0}, {351, 0, 0}},
                    EulerCase{{-45, 0, 0}, {315, 0, 0}}, EulerCase{{0, 180, 180}, {0, 180, 180}},
                    EulerCase{{0, 495, 180}, {0, 135, 180}}, EulerCase{{30, 60, 10}, {30, 60, 10}},
                    EulerCase{{300, 120, 0}, {300, 120, 0}},
                    EulerCase{{10, -170, 350}, {10, 190, 350}},
                    // Pitch beyond 90 reads back as the equivalent (180 - x, y + 180, z + 180).
                    EulerCase{{120, 0, 0}, {60, 180, 180}},
                    // Gimbal lock: z folds into y.
                    EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{270, 40, 0}, {270, 40, 0}}));

TEST(Euler, ComposesZThenXThenYAboutParentAxes) {
    // Z by 90 takes +X to +Y; X by 90 then takes +Y to +Z; Y by 90 takes +Z to +X.
    Vec3 v = rotate(quatFromEuler({90, 90, 90}), {1, 0, 0});
    EXPECT_NEAR(v.x, 1, 1e-6);
    EXPECT_NEAR(v.y, 0, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);
    Vec3 w = rotate(quatFromEuler({0, 0, 90}), {1, 0, 0});
    EXPECT_NEAR(w.y, 1, 1e-6);
}

// Near 360 neighbouring floats are about 0.00003 apart, so -1e-7 + 360 rounds to 360 itself, which
// lies outside the range; the answer must be 0.
TEST(Euler, KeepsAnExactZeroAndWrapsTinyNegatives) {
    EXPECT_EQ(eulerFromQuat(quatFromEuler({0, 77, 0})).x, 0.0f);
    EXPECT_EQ(eulerFromQuat(quatFromEuler({0, 77, 0})).z, 0.0f);
    EXPECT_EQ(wrap360(-1e-7f), 0.0f);
    EXPECT_EQ(wrap360(720.5f), 0.5f);
}

}  // namespace
}  // namespace cruscotto
