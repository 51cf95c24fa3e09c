#pragma once
// Uniform random integers.

namespace cruscotto {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly drawn integer from minInclusive up to, not including, maxExclusive.
    virtual int range(int minInclusive, int maxExclusive) = 0;
};

}  // namespace cruscotto
