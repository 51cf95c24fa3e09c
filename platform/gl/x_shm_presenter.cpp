#include "platform/gl/x_shm_presenter.hpp"

#if __has_include(<epoxy/glx.h>) && __has_include(<X11/extensions/XShm.h>)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#define CRUSCOTTO_HAS_XSHM 1
#endif

namespace cruscotto {

#ifdef CRUSCOTTO_HAS_XSHM

namespace {

// The X calls, looked up in the libraries the window loaded (SDL opens them at run time), so
// that nothing of X is loaded for a window that is not on X.
struct XCalls {
    void* x11 = nullptr;
    void* xext = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XGetGeometry) getGeometry = nullptr;
    decltype(&XCreateGC) createGC = nullptr;
    decltype(&XFreeGC) freeGC = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XShmQueryExtension) shmQueryExtension = nullptr;
    decltype(&XShmCreateImage) shmCreateImage = nullptr;
    decltype(&XShmAttach) shmAttach = nullptr;
    decltype(&XShmDetach) shmDetach = nullptr;
    decltype(&XShmPutImage) shmPutImage = nullptr;

    bool load() {
        x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        xext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!x11 || !xext) return false;
        auto find = [](void* library, auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            return call != nullptr;
        };
        return find(x11, getWindowAttributes, "XGetWindowAttributes") &&
               find(x11, getGeometry, "XGetGeometry") && find(x11, createGC, "XCreateGC") &&
               find(x11, freeGC, "XFreeGC") && find(x11, sync, "XSync") &&
               find(x11, setErrorHandler, "XSetErrorHandler") &&
               find(xext, shmQueryExtension, "XShmQueryExtension") &&
               find(xext, shmCreateImage, "XShmCreateImage") &&
               find(xext, shmAttach, "XShmAttach") && find(xext, shmDetach, "XShmDetach") &&
               find(xext, shmPutImage, "XShmPutImage");
    }
    ~XCalls() {
        if (xext) dlclose(xext);
        if (x11) dlclose(x11);
    }
};

// Set while a segment is attached: a server that cannot reach this machine's memory answers
// with an error, which is noted rather than ending the process.
bool attachFailed = false;
int noteError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

}  // namespace

struct XShmPresenter::X {
    XCalls calls;
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0, height = 0;  // the window's, as last asked
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    std::size_t size = 0;  // bytes of the segment attached, 0 for none
    std::vector<std::uint8_t> row;

    ~X() {
        release();
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (gc) calls.freeGC(display, gc);
    }
    void release() {
        if (!size) return;
        calls.shmDetach(display, &segment);
        calls.sync(display, False);
        shmdt(segment.shmaddr);
        size = 0;
    }
    // Whether the window is width x height, asking the server only when it was not last time.
    bool sized(int w, int h) {
        if (w == width && h == height) return true;
        Window root = 0;
        int at = 0;
        unsigned gw = 0, gh = 0, border = 0, bits = 0;
        if (!calls.getGeometry(display, window, &root, &at, &at, &gw, &gh, &border, &bits))
            return false;
        width = int(gw);
        height = int(gh);
        return w == width && h == height;
    }
    // A segment of at least bytes, attached to the server.
    bool reserve(std::size_t bytes) {
        if (bytes <= size) return true;
        release();
        const std::size_t want = std::max<std::size_t>(bytes, 256 << 10);
        segment.shmid = shmget(IPC_PRIVATE, want, IPC_CREAT | 0600);
        if (segment.shmid < 0) return false;
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
            return false;
        }
        attachFailed = false;
        auto previous = calls.setErrorHandler(noteError);
        const bool attached = calls.shmAttach(display, &segment);
        calls.sync(display, False);
        calls.setErrorHandler(previous);
        // Gone with the last of us to detach it, whatever happens to this process.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached || attachFailed) {
            shmdt(segment.shmaddr);
            return false;
        }
        size = want;
        return true;
    }
};

XShmPresenter::XShmPresenter() {
    if (!epoxy_is_desktop_gl()) return;
    auto x = std::make_unique<X>();
    if (!x->calls.load()) return;
    x->display = glXGetCurrentDisplay();
    x->window = glXGetCurrentDrawable();
    if (!x->display || !x->window || !x->calls.shmQueryExtension(x->display)) return;
    XWindowAttributes a{};
    if (!x->calls.getWindowAttributes(x->display, x->window, &a) || !a.visual) return;
    x->visual = a.visual;
    x->depth = a.depth;
    x->width = a.width;
    x->height = a.height;
    // Pixels as Mesa's own copy puts them: DirectColor (what Xvfb's GL visual is) holds them
    // the same way as TrueColor.
    const bool colour = a.visual->c_class == TrueColor || a.visual->c_class == DirectColor;
    if (a.depth != 24 || !colour || a.visual->red_mask != 0xff0000 ||
        a.visual->green_mask != 0xff00 || a.visual->blue_mask != 0xff)
        return;
    x->image = x->calls.shmCreateImage(x->display, x->visual, unsigned(x->depth), ZPixmap, nullptr,
                                       &x->segment, 1, 1);
    if (!x->image || x->image->bits_per_pixel != 32 || x->image->byte_order != LSBFirst) return;
    x->gc = x->calls.createGC(x->display, x->window, 0, nullptr);
    if (!x->gc || !x->reserve(1)) return;
    x_ = std::move(x);
}

XShmPresenter::~XShmPresenter() = default;

bool XShmPresenter::present(const Damage& rects, int width, int height) {
    if (!x_) return false;
    X& x = *x_;
    // A frame laid out for another size than the window's would land in the wrong place.
    if (!x.sized(width, height)) return false;
    const PixelRect window{0, 0, width, height};
    std::size_t bytes = 0;
    for (const PixelRect& r : rects) bytes += std::size_t(r.clipped(window).area()) * 4;
    if (!x.reserve(bytes)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    std::size_t offset = 0;
    for (const PixelRect& given : rects) {
        const PixelRect r = given.clipped(window);
        if (r.empty()) continue;
        const std::size_t line = std::size_t(r.width()) * 4;
        auto* at = reinterpret_cast<std::uint8_t*>(x.segment.shmaddr) + offset;
        glReadPixels(r.x0, r.y0, r.width(), r.height(), GL_BGRA, GL_UNSIGNED_BYTE, at);
        // GL's rows run up the screen, X's down it.
        x.row.resize(line);
        for (int top = 0, bottom = r.height() - 1; top < bottom; ++top, --bottom) {
            std::uint8_t* a = at + std::size_t(top) * line;
            std::uint8_t* b = at + std::size_t(bottom) * line;
            std::memcpy(x.row.data(), a, line);
            std::memcpy(a, b, line);
            std::memcpy(b, x.row.data(), line);
        }
        x.image->width = r.width();
        x.image->height = r.height();
        x.image->bytes_per_line = int(line);
        x.image->data = reinterpret_cast<char*>(at);
        x.calls.shmPutImage(x.display, x.window, x.gc, x.image, 0, 0, r.x0, height - r.y1,
                            unsigned(r.width()), unsigned(r.height()), False);
        offset += line * std::size_t(r.height());
    }
    x.image->data = nullptr;
    // The one wait: the server has read the segment before the next frame writes it.
    x.calls.sync(x.display, False);
    return true;
}

#else

struct XShmPresenter::X {};
XShmPresenter::XShmPresenter() = default;
XShmPresenter::~XShmPresenter() = default;
bool XShmPresenter::present(const Damage&, int, int) { return false; }

#endif

}  // namespace cruscotto
