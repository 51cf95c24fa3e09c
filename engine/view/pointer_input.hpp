#pragma once
// One pointer (mouse or the first finger) turned into the engine's presses and releases:
// interface buttons first, as they are drawn on top, then the nearest press-sensitive object.
// A release tells the engine whether the pointer is still over what it pressed. The landing and
// every move while down are the engine's touches, owned by what the landing pressed.
#include "engine/engine.hpp"
#include "engine/view/picking.hpp"
#include "engine/view/view.hpp"
#include "platform/screen.hpp"

namespace cruscotto {

class PointerInput {
public:
    PointerInput(Engine& engine, Picker& picker) : engine_(engine), picker_(picker) {}

    // Pixels, origin bottom left.
    void down(const View& view, float x, float y);
    void move(float x, float y);
    void up(const View& view, float x, float y);

    PointerPosition position() const { return position_; }
    bool isDown() const { return down_; }
    const SceneObject* pressedObject() const { return object_; }
    const SceneObject* pressedButton() const { return button_; }

private:
    Engine& engine_;
    Picker& picker_;
    PointerPosition position_;
    bool down_ = false;
    SceneObject* object_ = nullptr;
    SceneObject* button_ = nullptr;
};

}  // namespace cruscotto
