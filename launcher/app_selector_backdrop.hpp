#pragma once
// The dimmed backdrop behind the app selector panel on a Linux desktop ("SelectorBackdrop"): it
// covers the dashboard while the panel is in (CloseAppSelector shows and hides it), and a press
// on it, anywhere beside the panel, slides the panel out with nothing bound.
#include "engine/component.hpp"

namespace cruscotto {

class AppSelectorBackdrop : public Component {
public:
    static constexpr std::string_view kind = "AppSelectorBackdrop";
    std::string_view typeName() const override { return kind; }
    void pressed() override;
};

}  // namespace cruscotto
