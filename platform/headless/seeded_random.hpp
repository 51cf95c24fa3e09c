#pragma once
// Uniform integers from a seeded engine, so runs repeat.
#include <random>

#include "platform/random_source.hpp"

namespace cruscotto {

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(unsigned seed = 1) : engine_(seed) {}
    int range(int minInclusive, int maxExclusive) override {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
    }

private:
    std::mt19937 engine_;
};

}  // namespace cruscotto
