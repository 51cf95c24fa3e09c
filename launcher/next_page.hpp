#pragma once
// A page button of the app selector panel: turns the panel's page by its direction.
#include "engine/component.hpp"

namespace cruscotto {

class NextPage : public Component {
public:
    static constexpr std::string_view kind = "NextPage";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override { f("direction", direction); }
    void pressed() override;

    int direction = 1;
};

}  // namespace cruscotto
