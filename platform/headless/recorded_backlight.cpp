/*
 * Keeps each requested percentage exactly as given, in a list and in the event log.
 */
#include "platform/headless/recorded_backlight.hpp"

#include "text/number_format.hpp"

namespace cruscotto {

void RecordedBacklight::setBrightness(int percent) {
    percents.push_back(percent);
    events_.emit("backlight: " + numbers::integer(percent));
}

}  // namespace cruscotto
