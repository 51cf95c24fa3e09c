#pragma once
// Uniform random integers from a generator seeded once from the system (std::random_device).
#include <random>

#include "platform/random_source.hpp"

namespace cruscotto {

class SystemRandom final : public RandomSource {
public:
    SystemRandom() : engine_(std::random_device{}()) {}
    int range(int minInclusive, int maxExclusive) override;

private:
    std::mt19937 engine_;
};

}  // namespace cruscotto
