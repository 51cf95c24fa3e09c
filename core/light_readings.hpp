#pragma once
// The light sensor's latest readings, one a second. Their median stands for the light: a dip or a
// flash of fewer than half of them (a bridge's shadow, oncoming headlights; up to five seconds)
// does not move it.
#include <array>

namespace cruscotto {

class LightReadings {
public:
    static constexpr int kept = 11;

    void add(double lux);
    void clear() { count_ = next_ = 0; }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    // The middle reading; with an even number, the mean of the two in the middle. 0 when empty.
    double median() const;

private:
    std::array<double, kept> ring_{};
    int count_ = 0, next_ = 0;
};

}  // namespace cruscotto
