#pragma once
// Shows rectangles of the current GLX window's back buffer in the window without a swap, with
// one wait for the X server for all of them: each is read back into a shared-memory segment and
// put into the window, then the server is waited for once (glXCopySubBufferMESA waits once a
// rectangle). Only for a desktop GL context on a local X server whose window has 24-bit
// pixels in BGRX order, and only with the X libraries the window loaded; ok() tells.
#include <memory>

#include "platform/gl/damage.hpp"

namespace cruscotto {

class XShmPresenter final {
public:
    // For the drawable of the current GLX context.
    XShmPresenter();
    ~XShmPresenter();
    XShmPresenter(const XShmPresenter&) = delete;
    XShmPresenter& operator=(const XShmPresenter&) = delete;

    bool ok() const { return x_ != nullptr; }
    // Rectangles in GL's pixels (origin bottom left) of a frame width x height pixels; false
    // when they could not be shown this way (then nothing was), as when the window is not of
    // the frame's size.
    bool present(const Damage& rects, int width, int height);

private:
    struct X;
    std::unique_ptr<X> x_;
};

}  // namespace cruscotto
