/*
 * Redraws the date digits and the weekday picture when the day of the month differs from the one
 * last drawn. start must have found the picture's renderer before update can finish a redraw.
 */
#include "displays/date_controller.hpp"

#include "displays/clock_controller.hpp"
#include "engine/scene_object.hpp"
#include "platform/errors.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void DateController::describe(Fields& f) {
    f("dayOfWeek", dayOfWeek);
    f("Old_Day", Old_Day);
}

void DateController::start() {
    if (!dayOfWeek) throw MissingObject("DateController: dayOfWeek not set");
    dayOfWeekRender = &dayOfWeek->requireRenderer();
}

void DateController::update() {
    const LocalTime now = services().clock().now();
    // The language is looked up only past this point, so a changed system language shows at the
    // next redraw.
    if (now.day == Old_Day) return;
    showOnDigits(object(), 0, now.day, "00");
    showOnDigits(object(), 2, now.month, "00");
    showOnDigits(object(), 4, now.year, "0000");
    // Any language but "it" gets the English picture: weekday 3 loads "w3_en", or "w3_it" in
    // Italian.
    std::string suffix;
    if (services().device().systemLanguage() == "it") {
        log("VVV::: This system is in Italian. ");
        suffix = "_it";
    } else {
        log("VVV::: This system is in English. ");
        suffix = "_en";
    }
    if (!dayOfWeekRender) throw MissingComponent("DateController: no renderer for dayOfWeek");
    // Not "w" + temporary, which GCC 12 at -O2 takes for an overlapping copy (-Wrestrict).
    dayOfWeekRender->material.mainTexture = services().resources().loadTexture(
        std::string("w").append(numbers::integer(now.dayOfWeek)).append(suffix));
    // Stored last, so a redraw that throws does not count as done.
    Old_Day = now.day;
}

}  // namespace cruscotto
