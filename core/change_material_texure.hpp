#pragma once
// The background: each tap shows the next of the nine background pictures on the background
// and on every frame "Cornice_" 0 to 63. Not stored.
#include <vector>

#include "engine/component.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class Renderer;

class ChangeMaterialTexure : public Component {
public:
    static constexpr std::string_view kind = "ChangeMaterialTexure";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void released() override;

    std::vector<TextureRef> textures;
    Renderer* thisRend = nullptr;
    int textIndex = 0;
};

}  // namespace cruscotto
