#pragma once
// quatFromEuler and eulerFromQuat for one object, remembering what they last gave: an object
// turned by angles mostly keeps them, or all but one of them, from frame to frame, and working
// out their trigonometry each frame would be most of a headless frame. Arguments match bit for
// bit, so every answer is the bits the functions themselves give.
#include <cstdint>

#include "engine/math.hpp"

namespace cruscotto {

class EulerMemo {
public:
    Quat quatFromEuler(Vec3 degrees);
    Vec3 eulerFromQuat(Quat q);

    // How many turns about one axis and how many readings were worked out, not remembered.
    long turnsWorkedOut() const { return turnsWorkedOut_; }
    long readingsWorkedOut() const { return readingsWorkedOut_; }

private:
    struct Turn {
        std::uint32_t degrees = 0;
        bool known = false;
        Quat q;
    };
    // Whether the turn had to be worked out.
    bool turn(Turn& t, EulerAxis axis, float degrees);

    Turn y_, x_, z_;
    Quat product_;
    bool productKnown_ = false;
    std::uint32_t read_[4] = {};
    bool readKnown_ = false;
    Vec3 reading_;
    long turnsWorkedOut_ = 0;
    long readingsWorkedOut_ = 0;
};

}  // namespace cruscotto
