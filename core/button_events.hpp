#pragma once
// The skin component on "ButtonEventHost": the skin button cycles the skin pictures on one
// dashboard object (stored), the night-mode button switches the ambient light and the night
// light (not stored).
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class Renderer;

class ButtonEvents : public Component {
public:
    static constexpr std::string_view kind = "ButtonEvents";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;

    // Shows skin skinIdx. An index with no loaded picture shows skin 0 (the object's own
    // texture when no skin loaded) and logs one line, so a bad stored index never stalls the
    // restore.
    void setSkinID(int skinIdx);
    // 2: next skin; 1: night-mode toggle; anything else: nothing.
    void ButtonClicked(int buttonNo);
    // Bound by the scene to the press and release of the two interface buttons.
    void OnPointerDown();
    void OnPointerUp();
    bool PointerDown() const { return pointerDown; }

    // Fields in declaration order.
    SceneObject* ButtonSkin = nullptr;
    SceneObject* ButtonNightMode = nullptr;
    SceneObject* objectToReSkin = nullptr;
    bool nightMode = false;
    SceneObject* NightLight = nullptr;
    int MaxSkin = 11;
    std::vector<TextureRef> textures;
    std::string resourcesPrefix = "skin_";
    Renderer* thisRend = nullptr;
    int textIndex = 0;

private:
    void showSkin(int index);
    bool pointerDown = false;
    TextureRef sceneTexture;  // what objectToReSkin showed before any skin
};

}  // namespace cruscotto
