#pragma once
// librsvg and the cairo it draws with, opened by name (dlopen) the first time an SVG icon is to
// be drawn, never at start-up: most desktops' app icons are PNGs, and the library with the
// dozens it needs cost start-up time and memory in every run. Safe from any thread.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

namespace cruscotto {

struct SvgLibrary {
    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&cairo_image_surface_create) imageSurfaceCreate = nullptr;
    decltype(&cairo_image_surface_get_data) imageSurfaceGetData = nullptr;
    decltype(&cairo_image_surface_get_stride) imageSurfaceGetStride = nullptr;
    decltype(&cairo_surface_flush) surfaceFlush = nullptr;
    decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;

    // The library, opened on the first call; none, with the reason in error, when it cannot be.
    static const SvgLibrary* get(std::string& error);
};

}  // namespace cruscotto
