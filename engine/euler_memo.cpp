/*
 * Converts between Euler angles and quaternions for one object, working out again only what
 * changed. Each direction has its own memory.
 */
#include "engine/euler_memo.hpp"

#include <bit>

namespace cruscotto {

bool EulerMemo::turn(Turn& t, EulerAxis axis, float degrees) {
    // Compared as bits, 0 and -0 differ, while a NaN matches itself.
    const auto bits = std::bit_cast<std::uint32_t>(degrees);
    if (t.known && t.degrees == bits) return false;
    t = {bits, true, eulerTurn(axis, degrees)};
    ++turnsWorkedOut_;
    return true;
}

Quat EulerMemo::quatFromEuler(Vec3 d) {
    // Three separate statements, because a single || chain would stop at the first changed axis
    // and leave the others with stale turns.
    const bool y = turn(y_, EulerAxis::y, d.y);
    const bool x = turn(x_, EulerAxis::x, d.x);
    const bool z = turn(z_, EulerAxis::z, d.z);
    if (y || x || z || !productKnown_) {
        product_ = y_.q * x_.q * z_.q;
        productKnown_ = true;
    }
    return product_;
}

Vec3 EulerMemo::eulerFromQuat(Quat q) {
    const std::uint32_t bits[4] = {
        std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x),
        std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z)};
    if (!readKnown_ || bits[0] != read_[0] || bits[1] != read_[1] || bits[2] != read_[2] ||
        bits[3] != read_[3]) {
        reading_ = cruscotto::eulerFromQuat(q);
        for (int i = 0; i < 4; ++i) read_[i] = bits[i];
        readKnown_ = true;
        ++readingsWorkedOut_;
    }
    return reading_;
}

}  // namespace cruscotto
