#include "engine/euler_memo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace cruscotto {
namespace {

bool sameBits(Quat a, Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An object's angles as the dashboard sets them frame after frame: a hand that keeps its angles,
// a wheel that turns about one axis, a zero that changes sign, and the gimbal lock.
TEST(EulerMemo, GivesTheBitsOfTheFunctionsAndWorksOutOnlyWhatChanged) {
    struct Step {
        Vec3 degrees;
        long turns;  // worked out in this step
    } steps[] = {
        {{0, 186, 180}, 3},     {{0, 186, 180}, 0},    {{0, 192, 180}, 1},  {{12.5f, 192, 180}, 1},
        {{-0.0f, 192, 180}, 1}, {{0.0f, 192, 180}, 1}, {{90, 192, 180}, 1}, {{90, 192, 180}, 0},
        {{270, 10, -45}, 3},    {{NAN, 10, -45}, 1},   {{NAN, 10, -45}, 0},
    };
    EulerMemo memo;
    for (const Step& s : steps) {
        const long before = memo.turnsWorkedOut();
        const Quat q = memo.quatFromEuler(s.degrees);
        EXPECT_TRUE(sameBits(q, quatFromEuler(s.degrees)))
            << s.degrees.x << " " << s.degrees.y << " " << s.degrees.z;
        EXPECT_EQ(memo.turnsWorkedOut() - before, s.turns)
            << s.degrees.x << " " << s.degrees.y << " " << s.degrees.z;
    }
}

TEST(EulerMemo, ReadsBackTheBitsOfEulerFromQuatAndWorksOutOnlyANewRotation) {
    const Quat qs[] = {quatFromEuler({30, 60, 10}),
                       quatFromEuler({30, 60, 10}),
                       quatFromEuler({30, 61, 10}),
                       {1, 0, 0, 0},
                       {1, -0.0f, 0, 0},
                       quatFromEuler({90, 0, 0}),
                       {0, 0, 0, 0},
                       {0, 0, 0, 0}};
    const long worked[] = {1, 0, 1, 1, 1, 1, 1, 0};
    EulerMemo memo;
    for (int i = 0; i < 8; ++i) {
        const long before = memo.readingsWorkedOut();
        EXPECT_TRUE(sameBits(memo.eulerFromQuat(qs[i]), eulerFromQuat(qs[i]))) << i;
        EXPECT_EQ(memo.readingsWorkedOut() - before, worked[i]) << i;
    }
}

}  // namespace
}  // namespace cruscotto
