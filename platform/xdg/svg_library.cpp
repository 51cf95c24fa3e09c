/*
 * Draws an SVG inside this process with librsvg and cairo functions looked up at run time. get()
 * fills a table of function pointers and draw() calls both libraries through it: the bytes are
 * parsed, rendered into a cairo image surface, then copied out pixel by pixel as straight RGBA.
 * draw() needs a table that get() has returned. Two small guards give the cairo objects back on
 * whichever way draw() ends.
 */
#include "platform/xdg/svg_library.hpp"

#include <cstring>

#include "platform/common/named_library.hpp"

namespace cruscotto {

namespace {

struct Surface {
    const SvgLibrary& svg;
    cairo_surface_t* s;
    ~Surface() { svg.surfaceDestroy(s); }
};
struct Context {
    const SvgLibrary& svg;
    cairo_t* c;
    ~Context() { svg.destroy(c); }
};

}  // namespace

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
            // The chain stops at the first name not found and leaves the later pointers null, so a
            // table refused here must not be drawn with.
            if (!ok) why = "librsvg-2.so.2 lacks a function it should have (2.46 or later needed)";
            return ok;
        },
        error);
}

std::optional<Image> SvgLibrary::draw(std::span<const std::uint8_t> bytes, int width, int height,
                                      std::string& error) const {
    // GLib wants this null before a call that may set it. Both calls below can share it, since the
    // second is reached only when the first has succeeded.
    GError* err = nullptr;
    RsvgHandle* svg = newFromData(bytes.data(), gsize(bytes.size()), &err);
    if (!svg) {
        error = std::string("SVG: ") + (err ? err->message : "not readable");
        if (err) g_error_free(err);
        return std::nullopt;
    }
    Surface surface{*this, imageSurfaceCreate(CAIRO_FORMAT_ARGB32, width, height)};
    bool drawn = false;
    {
        // The context ends with this inner block, before the surface it draws on and before the
        // pixels are read.
        Context cr{*this, create(surface.s)};
        RsvgRectangle viewport{0, 0, double(width), double(height)};
        drawn = renderDocument(svg, cr.c, &viewport, &err);
    }
    // Released before the result is looked at, so success and failure both free the handle.
    g_object_unref(svg);
    if (!drawn) {
        error = std::string("SVG: ") + (err ? err->message : "not drawn");
        if (err) g_error_free(err);
        return std::nullopt;
    }
    // Cairo may still hold drawing back; its pixels may be read directly only after a flush.
    surfaceFlush(surface.s);
    // Cairo keeps native-endian ARGB with the colour premultiplied by alpha.
    const unsigned char* data = imageSurfaceGetData(surface.s);
    // Cairo's rows lie stride bytes apart, which can be more than width * 4, while the image's
    // rows are packed.
    const int stride = imageSurfaceGetStride(surface.s);
    Image image{width, height, std::vector<std::uint8_t>(size_t(width) * size_t(height) * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            const std::uint32_t a = argb >> 24;
            // Undoes the premultiplying, rounded to nearest: with a = 128 and c = 64 it gives
            // (16320 + 64) / 128 = 128. Alpha 0 gives 0 and avoids the division.
            auto straight = [a](std::uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
            std::uint8_t* p = &image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = std::uint8_t(straight(argb >> 16 & 0xff));
            p[1] = std::uint8_t(straight(argb >> 8 & 0xff));
            p[2] = std::uint8_t(straight(argb & 0xff));
            p[3] = std::uint8_t(a);
        }
    return image;
}

}  // namespace cruscotto
