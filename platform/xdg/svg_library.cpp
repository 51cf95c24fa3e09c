#include "platform/xdg/svg_library.hpp"

#include "platform/common/named_library.hpp"

namespace cruscotto {

const SvgLibrary* SvgLibrary::get(std::string& error) {
    // Kept open to the end of the process: cairo's and fontconfig's caches live in it.
    return openNamedLibrary<SvgLibrary>(
        "librsvg-2.so.2",
        [](void* rsvg, SvgLibrary& l, std::string& why) {
            // Cairo is one of librsvg's own: found through its handle.
            const bool ok =
                findFunction(rsvg, l.newFromData, "rsvg_handle_new_from_data") &&
                findFunction(rsvg, l.renderDocument, "rsvg_handle_render_document") &&
                findFunction(rsvg, l.imageSurfaceCreate, "cairo_image_surface_create") &&
                findFunction(rsvg, l.imageSurfaceGetData, "cairo_image_surface_get_data") &&
                findFunction(rsvg, l.imageSurfaceGetStride, "cairo_image_surface_get_stride") &&
                findFunction(rsvg, l.surfaceFlush, "cairo_surface_flush") &&
                findFunction(rsvg, l.surfaceDestroy, "cairo_surface_destroy") &&
                findFunction(rsvg, l.create, "cairo_create") &&
                findFunction(rsvg, l.destroy, "cairo_destroy");
            if (!ok) why = "librsvg-2.so.2 lacks a function it should have (2.46 or later needed)";
            return ok;
        },
        error);
}

}  // namespace cruscotto
