#include "core/light_readings.hpp"

#include <algorithm>

namespace cruscotto {

void LightReadings::add(double lux) {
    ring_[std::size_t(next_)] = lux;
    next_ = (next_ + 1) % kept;
    count_ = std::min(count_ + 1, kept);
}

double LightReadings::median() const {
    if (count_ == 0) return 0;
    std::array<double, kept> sorted = ring_;
    std::sort(sorted.begin(), sorted.begin() + count_);
    const int middle = count_ / 2;
    return count_ % 2 ? sorted[std::size_t(middle)]
                      : (sorted[std::size_t(middle) - 1] + sorted[std::size_t(middle)]) / 2;
}

}  // namespace cruscotto
