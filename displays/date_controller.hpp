#pragma once
// The date: day, month and year on the eight digits among its object's first children, and
// the day of the week as a picture in Italian or English, redrawn when the day changes.
#include "engine/component.hpp"

namespace cruscotto {

class Renderer;

class DateController : public Component {
public:
    static constexpr std::string_view kind = "DateController";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    SceneObject* dayOfWeek = nullptr;
    Renderer* dayOfWeekRender = nullptr;
    int Old_Day = -1;
};

}  // namespace cruscotto
