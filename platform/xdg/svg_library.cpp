#include "platform/xdg/svg_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace cruscotto {

namespace {

template <typename F>
bool find(void* library, F& call, const char* name) {
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

}  // namespace

const SvgLibrary* SvgLibrary::get(std::string& error) {
    static SvgLibrary library;
    static bool ok = false;
    static std::string why;
    static std::once_flag opened;
    std::call_once(opened, [] {
        // Kept open to the end of the process: cairo's and fontconfig's caches live in it.
        void* rsvg = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!rsvg) {
            const char* e = dlerror();
            why = std::string("librsvg-2.so.2 not loaded: ") + (e ? e : "?");
            return;
        }
        // Cairo is one of librsvg's own: found through its handle.
        SvgLibrary& l = library;
        ok = find(rsvg, l.newFromData, "rsvg_handle_new_from_data") &&
             find(rsvg, l.renderDocument, "rsvg_handle_render_document") &&
             find(rsvg, l.imageSurfaceCreate, "cairo_image_surface_create") &&
             find(rsvg, l.imageSurfaceGetData, "cairo_image_surface_get_data") &&
             find(rsvg, l.imageSurfaceGetStride, "cairo_image_surface_get_stride") &&
             find(rsvg, l.surfaceFlush, "cairo_surface_flush") &&
             find(rsvg, l.surfaceDestroy, "cairo_surface_destroy") &&
             find(rsvg, l.create, "cairo_create") && find(rsvg, l.destroy, "cairo_destroy");
        if (!ok) why = "librsvg-2.so.2 lacks a function it should have (2.46 or later needed)";
    });
    if (!ok) error = why;
    return ok ? &library : nullptr;
}

}  // namespace cruscotto
