#pragma once
// The pointer and the screen, in pixels with the origin at the bottom left.

namespace cruscotto {

struct PointerPosition {
    float x = 0, y = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual PointerPosition pointer() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
};

}  // namespace cruscotto
