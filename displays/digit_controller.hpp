#pragma once
// A seven-segment digit: the object's children are the segments, lit with c_on, dark with c_off.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace cruscotto {

class DigitController : public Component {
public:
    // Segment identifiers; each is also the index of the child that draws it.
    enum index {
        up = 0,
        upleft = 1,
        upright = 2,
        middle = 3,
        downright = 4,
        downleft = 5,
        down = 6
    };

    static constexpr std::string_view kind = "DigitController";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;

    // Darkens every child, not only the seven segments.
    void setOff();
    // Shows 0..9; any other number blanks the digit and throws IndexOutOfRange.
    void setNumber(int number);
    // Lights the middle bar alone: a minus sign.
    void setMinus();
    // What the segments show: "0".."9", "-", "off", or "?" for any other pattern.
    std::string reading() const;

    Color c_on = colors::white;
    Color c_off{0.5f, 0.5f, 0.5f, 1};
    std::vector<std::vector<index>> numberMapping;

private:
    void light(int segment);
};

}  // namespace cruscotto
