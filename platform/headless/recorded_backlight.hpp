#pragma once
// Backlight of the headless runtime: every brightness asked for, in order, each also a
// "backlight: PERCENT" event.
#include <vector>

#include "platform/backlight.hpp"
#include "platform/headless/event_log.hpp"

namespace cruscotto {

class RecordedBacklight final : public Backlight {
public:
    explicit RecordedBacklight(EventLog& events) : events_(events) {}
    void setBrightness(int percent) override;
    std::vector<int> percents;

private:
    EventLog& events_;
};

}  // namespace cruscotto
