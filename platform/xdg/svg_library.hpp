#pragma once
// librsvg and the cairo it draws with, opened by name (dlopen) the first time an SVG is to be
// drawn, never at start-up: the library with the dozens it needs costs start-up time and memory.
// Drawn in the SVG helper program (see SvgProgram), and in the dashboard only for its own tiles
// when the helper cannot be run. Safe from any thread; draw() one picture at a time.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/texture.hpp"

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

    // The picture drawn to fill width x height, straight (not premultiplied) RGBA; none, with
    // the reason in error, when it cannot be read or drawn. From memory, with no folder to
    // resolve references against: the picture draws itself only.
    std::optional<Image> draw(std::span<const std::uint8_t> bytes, int width, int height,
                              std::string& error) const;
};

}  // namespace cruscotto
