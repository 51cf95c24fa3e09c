#pragma once
// Backlight of the headless runtime: every brightness asked for, in order.
#include <vector>

#include "platform/backlight.hpp"

namespace cruscotto {

class RecordedBacklight final : public Backlight {
public:
    void setBrightness(int percent) override { percents.push_back(percent); }
    std::vector<int> percents;
};

}  // namespace cruscotto
