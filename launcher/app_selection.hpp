#pragma once
// A cell of the app selector panel ("Cube (0)".."Cube (22)"): a press binds the cell's app to
// the button being configured and slides the panel out.
#include <string>

#include "engine/component.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class AppSelection : public Component {
public:
    static constexpr std::string_view kind = "AppSelection";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void update() override;
    void pressed() override;

    // Fields in declaration order.
    std::string appPackage;
    TextureRef texture;

private:
    void slideOutStep();
};

}  // namespace cruscotto
