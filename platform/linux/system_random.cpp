/*
 * Draws from a half-open range; an empty or reversed one gives its lower bound.
 */
#include "platform/linux/system_random.hpp"

namespace cruscotto {

int SystemRandom::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes its upper bound, hence the minus one.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
}

}  // namespace cruscotto
