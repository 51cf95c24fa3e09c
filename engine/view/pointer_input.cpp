/*
 * Carries one pointer from landing to lifting, remembering in between the button or object it
 * pressed, never both.
 */
#include "engine/view/pointer_input.hpp"

namespace cruscotto {

void PointerInput::down(const View& view, float x, float y) {
    if (down_) return;  // a second finger while one is down is not a second pointer
    position_ = {x, y};
    down_ = true;
    engine_.touch(position_);
    // A button hit returns early, so an object beneath it is not pressed as well.
    if (SceneObject* b = picker_.pickButton(engine_.scene(), view, x, y)) {
        button_ = b;
        engine_.pressButton(*b);
        return;
    }
    if (SceneObject* o = picker_.pickObject(engine_.scene(), view, x, y)) {
        object_ = o;
        engine_.press(*o);
    }
}

void PointerInput::move(float x, float y) {
    // Followed while hovering too, though only a held pointer touches the engine.
    position_ = {x, y};
    if (down_) engine_.touch(position_);
}

void PointerInput::up(const View& view, float x, float y) {
    position_ = {x, y};
    if (!down_) return;
    down_ = false;
    if (button_) {
        engine_.releaseButton(Picker::overButton(*button_, view, x, y));
        button_ = nullptr;
    }
    if (object_) {
        // Picks afresh at the lifting point, so another object nearer there makes this false.
        engine_.release(picker_.pickObject(engine_.scene(), view, x, y) == object_);
        object_ = nullptr;
    }
}

}  // namespace cruscotto
