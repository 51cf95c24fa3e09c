#include "core/light_readings.hpp"

#include <algorithm>
#include <utility>

namespace cruscotto {

void LightReadings::add(double lux) {
    ring_[std::size_t(next_)] = lux;
    next_ = (next_ + 1) % kept;
    count_ = std::min(count_ + 1, kept);
}

double LightReadings::median() const {
    if (count_ == 0) return 0;
    // By insertion: eleven values at most, and GCC takes std::sort on an array this small for a
    // read past its end (-Warray-bounds).
    std::array<double, kept> sorted = ring_;
    for (int i = 1; i < count_; ++i)
        for (int j = i; j > 0 && sorted[std::size_t(j)] < sorted[std::size_t(j) - 1]; --j)
            std::swap(sorted[std::size_t(j)], sorted[std::size_t(j) - 1]);
    const int middle = count_ / 2;
    return count_ % 2 ? sorted[std::size_t(middle)]
                      : (sorted[std::size_t(middle) - 1] + sorted[std::size_t(middle)]) / 2;
}

}  // namespace cruscotto
