#include "platform/gl/gl_surface.hpp"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#if __has_include(<epoxy/glx.h>)
#include <epoxy/glx.h>
#define CRUSCOTTO_HAS_GLX 1
#endif

namespace cruscotto {

namespace {

// Asking GLX or EGL through libepoxy loads its library when it is not loaded yet, and libepoxy
// gives up the process when that fails: only a library the window has loaded is asked.
bool loaded(const char* library) {
    // RTLD_NOLOAD returns a handle only for a library already in the process, but still raises its
    // reference count, which dlclose() gives back.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

#ifdef CRUSCOTTO_HAS_GLX
bool glxCurrent() {
    return (loaded("libGL.so.1") || loaded("libGLX.so.0")) && glXGetCurrentContext() != nullptr;
}
#else
bool glxCurrent() { return false; }
#endif

bool softwareRenderer() {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
}

bool eglCurrent() { return loaded("libEGL.so.1") && eglGetCurrentContext() != EGL_NO_CONTEXT; }

#ifdef CRUSCOTTO_HAS_GLX
bool xFailed = false;
int noteXError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}
#endif

}  // namespace

GlSurface::GlSurface() {
#ifdef CRUSCOTTO_HAS_GLX
    if (glxCurrent()) {
        api_ = Api::glx;
        Display* display = glXGetCurrentDisplay();
        const int screen = DefaultScreen(display);
        copySubBuffer_ = epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer");
        bufferAge_ = epoxy_has_glx_extension(display, screen, "GLX_EXT_buffer_age");
        // Only where the frames are drawn in this process's memory anyway (Mesa's software
        // renderers): a GPU would be stalled by reading its pixels back.
        if (copySubBuffer_ && softwareRenderer()) {
            shm_ = std::make_unique<XShmPresenter>();
            if (!shm_->ok()) shm_.reset();
        }
        description_ = "GLX";
    }
#endif
    if (api_ == Api::none && eglCurrent()) {
        api_ = Api::egl;
        EGLDisplay display = eglGetCurrentDisplay();
        bufferAge_ = epoxy_has_egl_extension(display, "EGL_EXT_buffer_age");
        EGLint behaviour = 0;
        preserved_ = eglQuerySurface(display, eglGetCurrentSurface(EGL_DRAW), EGL_SWAP_BEHAVIOR,
                                     &behaviour) == EGL_TRUE &&
                     behaviour == EGL_BUFFER_PRESERVED;
        description_ = "EGL";
    }
    if (api_ == Api::none) description_ = "none";
    description_ += shm_             ? ", part shown through shared memory without a swap"
                    : copySubBuffer_ ? ", part shown without a swap"
                                     : ", whole frames swapped";
    description_ += bufferAge_   ? ", back buffer age told"
                    : preserved_ ? ", back buffer kept over a swap"
                                 : ", back buffer age unknown";
}

GlSurface::~GlSurface() = default;

int GlSurface::backBufferAge() const {
    // What presentPart() showed is still what the back buffer holds.
    if (partShown_) return 1;
#ifdef CRUSCOTTO_HAS_GLX
    if (api_ == Api::glx && bufferAge_) {
        // Stays 0, meaning unknown, if the query writes nothing.
        unsigned age = 0;
        glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_BACK_BUFFER_AGE_EXT,
                         &age);
        return int(age);
    }
#endif
    if (api_ == Api::egl && bufferAge_) {
        EGLint age = 0;
        if (eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW),
                            EGL_BUFFER_AGE_EXT, &age) != EGL_TRUE)
            return 0;
        return int(age);
    }
    return preserved_ ? 1 : 0;
}

bool GlSurface::presentPart(const Damage& damage, int width, int height) {
    if (shm_) {
        if (shm_->present(damage, width, height)) {
            partShown_ = true;
            return true;
        }
        // No segment for them: the copy below shows parts from now on, if it can.
        shm_.reset();
    }
#ifdef CRUSCOTTO_HAS_GLX
    if (api_ != Api::glx || !copySubBuffer_) return false;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    // A part the window cannot show (a frame of another size than its buffers) is an X error,
    // whose default handler ends the process: it is caught here, and from then on whole frames
    // are swapped. One round trip a frame; an error of an earlier request caught with it only
    // gives up showing parts a little early.
    xFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteXError);
    for (const PixelRect& r : damage)
        glXCopySubBufferMESA(display, drawable, r.x0, r.y0, r.width(), r.height());
    XSync(display, False);
    XSetErrorHandler(previous);
    if (xFailed) {
        copySubBuffer_ = false;
        return false;
    }
    partShown_ = true;
    return true;
#else
    (void)damage, (void)width, (void)height;
    return false;
#endif
}

}  // namespace cruscotto
