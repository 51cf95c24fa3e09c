#pragma once
// The local wall clock of the Linux runtime (localtime_r: the system's time zone and DST), and
// uniform random integers from a generator seeded once from the system.
#include <random>

#include "platform/local_clock.hpp"
#include "platform/random_source.hpp"

namespace cruscotto {

class SystemClock final : public LocalClock {
public:
    LocalTime now() override;
};

class SystemRandom final : public RandomSource {
public:
    SystemRandom() : engine_(std::random_device{}()) {}
    int range(int minInclusive, int maxExclusive) override;

private:
    std::mt19937 engine_;
};

}  // namespace cruscotto
