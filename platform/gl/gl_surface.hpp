#pragma once
// The window surface of the current GL context, as GLX or EGL sees it: how many frames old the
// back buffer's pixels are when a frame begins (GLX_EXT_buffer_age, EGL_EXT_buffer_age, or an
// EGL surface that keeps its pixels over a swap), and showing only part of the back buffer
// without a swap under X: through shared memory with one wait for the server a frame
// (XShmPresenter), else with GLX_MESA_copy_sub_buffer, which Mesa's software renderer offers.
// Where neither API tells, the age is unknown and frames are shown by the window's swap.
#include <memory>
#include <string>

#include "platform/gl/damage.hpp"
#include "platform/gl/x_shm_presenter.hpp"

namespace cruscotto {

class GlSurface final {
public:
    // The surface the current context draws to; made once the window's context is current.
    GlSurface();
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    // Frames since the back buffer's pixels were drawn: 1 for the frame before, 0 when unknown
    // (everything must be drawn again).
    int backBufferAge() const;
    // Whether presentPart() can show a part of the frame.
    bool presentsPart() const { return copySubBuffer_ || shm_; }
    // Shows these rectangles of the back buffer in a window of width x height pixels; the back
    // buffer keeps its pixels, so the next frame starts from this one. False when the window
    // refused them: then nothing of them may have shown, presentsPart() is false from then on,
    // and the frame must be swapped whole.
    bool presentPart(const Damage& damage, int width, int height);
    // The window swapped its buffers: the back buffer's age is the driver's to tell again.
    void swapped() { partShown_ = false; }

    // "GLX", "EGL" or "none", and what each offers, for the log.
    const std::string& description() const { return description_; }

private:
    enum class Api { none, glx, egl };
    Api api_ = Api::none;
    bool copySubBuffer_ = false;
    bool bufferAge_ = false;
    bool preserved_ = false;
    bool partShown_ = false;
    std::unique_ptr<XShmPresenter> shm_;
    std::string description_;
};

}  // namespace cruscotto
