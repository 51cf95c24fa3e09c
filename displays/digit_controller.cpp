/*
 * Draws a digit by colouring child objects: everything goes dark, then the segments listed for the
 * number are lit. reading() works backwards, gathering lit children into a bit mask and seeking
 * the digit with the same mask.
 */
#include "displays/digit_controller.hpp"

#include <fmt/format.h>

#include "engine/scene_object.hpp"
#include "platform/errors.hpp"

namespace cruscotto {

void DigitController::describe(Fields& f) {
    f("c_on", c_on);
    f("c_off", c_off);
}

namespace {
using Seg = DigitController::index;
const std::vector<std::vector<Seg>>& mapping() {
    using enum DigitController::index;
    // Row n lists the segments of digit n, so the order of the rows matters.
    static const std::vector<std::vector<Seg>> table = {
        {up, upleft, upright, downleft, downright, down},
        {upright, downright},
        {up, upright, middle, downleft, down},
        {up, upright, middle, downright, down},
        {upleft, upright, middle, downright},
        {up, upleft, middle, downright, down},
        {up, upleft, middle, downleft, downright, down},
        {up, upright, downright},
        {up, upleft, upright, middle, downleft, downright, down},
        {up, upleft, upright, middle, downright, down},
    };
    return table;
}
}  // namespace

void DigitController::start() {
    // setNumber() works from this copy; until start() has run it is empty and every number is out
    // of range.
    numberMapping = mapping();
    setOff();
}

void DigitController::setOff() {
    for (auto* child : object().children()) child->requireRenderer().material.color = c_off;
}

void DigitController::light(int segment) {
    object().child(segment).requireRenderer().material.color = c_on;
}

void DigitController::setNumber(int number) {
    setOff();
    if (number < 0 || number >= int(numberMapping.size()))
        throw IndexOutOfRange(fmt::format("digit \"{}\" cannot show {}", object().name(), number));
    for (index segment : numberMapping[size_t(number)]) light(segment);
}

void DigitController::setMinus() {
    setOff();
    light(middle);
}

std::string DigitController::reading() const {
    unsigned lit = 0;
    for (int i = 0; i < 7; ++i) {
        if (i >= object().childCount()) return "?";
        auto* r = object().child(i).renderer();
        // Bit i stands for child i. Only an exact match with c_on counts as lit, and a child
        // without a renderer counts as dark.
        if (r && r->material.color == c_on) lit |= 1u << i;
    }
    if (lit == 0) return "off";
    if (lit == 1u << middle) return "-";
    for (size_t d = 0; d < mapping().size(); ++d) {
        // Digit 1 lights segments 2 and 4, so its mask is 4 + 16 = 20.
        unsigned want = 0;
        for (Seg s : mapping()[d]) want |= 1u << s;
        if (lit == want) return std::to_string(d);
    }
    return "?";
}

}  // namespace cruscotto
