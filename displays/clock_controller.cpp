/*
 * Reads the local time every frame and passes each changed pair of digits to showOnDigits, which
 * the date display uses too. The values last shown start at -1, which no time matches, so the
 * first frame draws all six digits.
 */
#include "displays/clock_controller.hpp"

#include <fmt/format.h>

#include "displays/digit_controller.hpp"
#include "engine/scene_object.hpp"
#include "platform/errors.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

// The pattern fixes how many digits are written: 7 with "00" becomes "07", on children first and
// first + 1. A character that is not a digit, such as a minus sign, throws after the digits before
// it were set.
void showOnDigits(const SceneObject& parent, int first, int value, std::string_view pattern) {
    const std::string text = numbers::fixed(value, pattern);
    for (size_t i = 0; i < text.size(); ++i) {
        auto digitValue = numbers::parseInt32(std::string_view(text).substr(i, 1));
        if (!digitValue)
            throw ParseError(fmt::format("\"{}\" is not a digit in \"{}\"", text[i], text));
        parent.child(first + int(i))
            .component<DigitController>("DigitController")
            .setNumber(*digitValue);
    }
}

void ClockController::describe(Fields& f) {
    f("Old_Hour", Old_Hour);
    f("Old_Minute", Old_Minute);
    f("Old_Second", Old_Second);
}

void ClockController::start() { services().device().setScreenSleepNever(); }

void ClockController::update() {
    const LocalTime now = services().clock().now();
    if (now.hour != Old_Hour) showOnDigits(object(), 0, now.hour, "00");
    if (now.minute != Old_Minute) showOnDigits(object(), 2, now.minute, "00");
    if (now.second != Old_Second) showOnDigits(object(), 4, now.second, "00");
    Old_Hour = now.hour;
    Old_Minute = now.minute;
    Old_Second = now.second;
}

}  // namespace cruscotto
