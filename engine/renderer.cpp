/*
 * Splits textures by slot name: "_MainTex" reads and writes the material's mainTexture, while
 * other names go through the slots map, where an unset slot reads as null.
 */
#include "engine/renderer.hpp"

namespace cruscotto {

void Renderer::setTexture(std::string_view slot, TextureRef texture) {
    if (slot == "_MainTex") {
        material.mainTexture = std::move(texture);
        return;
    }
    material.slots.insert_or_assign(std::string(slot), std::move(texture));
}

TextureRef Renderer::texture(std::string_view slot) const {
    if (slot == "_MainTex") return material.mainTexture;
    auto it = material.slots.find(slot);
    return it == material.slots.end() ? nullptr : it->second;
}

}  // namespace cruscotto
