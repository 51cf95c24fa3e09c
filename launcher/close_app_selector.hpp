#pragma once
// The app selector's close control ("SelectorClose") on a Linux desktop: a press slides the
// panel out with nothing bound. While the panel is in, the control also lays its backdrop over
// the dashboard, so that a tap beside the panel closes it too (AppSelectorBackdrop). Off a Linux
// desktop the control puts itself and the backdrop away: there the panel closes only when a
// cell is chosen.
#include "engine/component.hpp"

namespace cruscotto {

class DashboardController;

class CloseAppSelector : public Component {
public:
    static constexpr std::string_view kind = "CloseAppSelector";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override { f("backdrop", backdrop); }
    void start() override;
    void update() override;
    void pressed() override;

    SceneObject* backdrop = nullptr;
};

// Slides the selector panel out without binding anything, with the back click.
void closeAppSelector(DashboardController& controller);

}  // namespace cruscotto
