#include "displays/orologio_analogico.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

// A turn about one axis of the parent, built by hand so the test does not lean on the
// engine's Euler conversion.
Quat turn(float degrees, Vec3 axis) {
    const double half = double(degrees) * 3.14159265358979 / 360.0;
    const float s = float(std::sin(half));
    return {float(std::cos(half)), axis.x * s, axis.y * s, axis.z * s};
}

// Z first, then about the parent's Y: q = qY * qZ.
Quat handAt(float angle) { return turn(angle + 180, {0, 1, 0}) * turn(180, {0, 0, 1}); }

void expectSameRotation(Quat a, Quat b) {
    // q and -q are the same rotation.
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

struct HandCase {
    int h, m, s;
    float hour, minute, second;
};

class AnalogHands : public ::testing::TestWithParam<HandCase> {};

TEST_P(AnalogHands, ShowTheLocalTime) {
    const HandCase& c = GetParam();
    testing::HeadlessWorld w;
    SceneObject& dial = w.add("Dial");
    auto& clock = w.attach<OrologioAnalogico>(dial);
    clock.Ore = &w.add("Ore", &dial);
    clock.Minuti = &w.add("Minuti", &dial);
    clock.Secondi = &w.add("Secondi", &dial);
    w.platform.clock.set(2024, 3, 7, c.h, c.m, c.s);
    w.frames(1);
    expectSameRotation(clock.Ore->localRotation(), handAt(c.hour));
    expectSameRotation(clock.Minuti->localRotation(), handAt(c.minute));
    expectSameRotation(clock.Secondi->localRotation(), handAt(c.second));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalogHands,
                         ::testing::Values(HandCase{0, 0, 0, 0, 0, 0},
                                           HandCase{12, 0, 0, 360, 0, 0},
                                           HandCase{3, 0, 0, 90, 0, 0},
                                           HandCase{10, 30, 30, 315.25f, 183, 180},
                                           HandCase{15, 0, 0, 450, 0, 0}));

TEST(OrologioAnalogico, HandsAtMidnightStandAtTheHalfTurnEulerAngles) {
    testing::HeadlessWorld w;
    SceneObject& dial = w.add("Dial");
    auto& clock = w.attach<OrologioAnalogico>(dial);
    clock.Ore = &w.add("Ore", &dial);
    clock.Minuti = &w.add("Minuti", &dial);
    clock.Secondi = &w.add("Secondi", &dial);
    w.frames(1);
    for (SceneObject* hand : {clock.Ore, clock.Minuti, clock.Secondi}) {
        const Vec3 e = hand->localEulerAngles();
        // (0, 180, 180) and (180, 0, 0) are one rotation; the readback picks either.
        expectSameRotation(quatFromEuler(e), quatFromEuler({0, 180, 180}));
    }
}

}  // namespace
}  // namespace cruscotto
