/*
 * Builds an SVG document as text and renders it to a PNG. The shape methods format their
 * coordinates with num and hand one element each to raw, which appends it to body_, so call order
 * is paint order; finish then wraps the body in the root element. rasterise parses that text with
 * librsvg and draws it through cairo. Nothing is validated while building, so broken markup first
 * shows as an error from rasterise. The polar helpers and arcPath supply dial geometry, arcPath as
 * data for path.
 */
#include "tools/content/svg.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

#include "text/number_format.hpp"

namespace cruscotto::content {

std::string num(double v) {
    double r = std::round(v * 100.0) / 100.0;
    // Rounding a tiny negative such as -0.003 gives negative zero; this turns it into a plain 0.
    if (std::abs(r) < 0.005) r = 0;
    return numbers::general(float(r));
}

Svg::Svg(double viewW, double viewH) : w_(viewW), h_(viewH) {}

Svg& Svg::raw(std::string_view text) {
    body_ += text;
    body_ += '\n';
    return *this;
}

Svg& Svg::rect(double x, double y, double w, double h, double r, std::string_view attrs) {
    return raw("<rect x='" + num(x) + "' y='" + num(y) + "' width='" + num(w) + "' height='" +
               num(h) + "' rx='" + num(r) + "' " + std::string(attrs) + "/>");
}

Svg& Svg::circle(double cx, double cy, double r, std::string_view attrs) {
    return raw("<circle cx='" + num(cx) + "' cy='" + num(cy) + "' r='" + num(r) + "' " +
               std::string(attrs) + "/>");
}

Svg& Svg::line(double x1, double y1, double x2, double y2, std::string_view attrs) {
    return raw("<line x1='" + num(x1) + "' y1='" + num(y1) + "' x2='" + num(x2) + "' y2='" +
               num(y2) + "' " + std::string(attrs) + "/>");
}

Svg& Svg::path(std::string_view d, std::string_view attrs) {
    return raw("<path d='" + std::string(d) + "' " + std::string(attrs) + "/>");
}

// content goes in as markup, so a literal ampersand or less-than sign must arrive as an entity.
Svg& Svg::text(double x, double y, std::string_view content, std::string_view attrs) {
    return raw("<text x='" + num(x) + "' y='" + num(y) + "' " + std::string(attrs) + ">" +
               std::string(content) + "</text>");
}

// Appended, not "<" + temporary, which GCC 12 at -O2 takes for an overlapping copy (-Wrestrict).
Svg& Svg::open(std::string_view tagAndAttrs) {
    return raw(std::string("<").append(tagAndAttrs).append(">"));
}

Svg& Svg::close(std::string_view tag) { return raw(std::string("</").append(tag).append(">")); }

std::string Svg::finish() const {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 " + num(w_) + " " + num(h_) +
           "' width='" + num(w_) + "' height='" + num(h_) + "'>\n" + body_ + "</svg>\n";
}

bool rasterise(const std::string& svg, int pixelW, int pixelH, const std::string& file,
               std::string& error) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                   gsize(svg.size()), &err);
    if (!handle) {
        error = err ? err->message : "unreadable SVG";
        if (err) g_error_free(err);
        return false;
    }
    // A new image surface starts fully transparent, so unpainted areas stay so in the PNG.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelW, pixelH);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(pixelW), double(pixelH)};
    // The document is scaled proportionally to fit the viewport: 18.5 by 9.4 units in 1024 by 512
    // pixels gives about 54.5 pixels per unit. err is still null here, as GLib requires, because a
    // parse failure has already returned.
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (!ok) {
        error = err ? err->message : "render failed";
        if (err) g_error_free(err);
    }
    cairo_destroy(cr);
    // ok is tested first, so a failed render writes no file and keeps its own message.
    if (ok && cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + file;
        ok = false;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

namespace {
constexpr double kRad = 3.14159265358979323846 / 180.0;
}

double polarX(double cx, double r, double degrees) { return cx + r * std::cos(degrees * kRad); }
// Subtracts because y grows downwards, which puts 90 degrees at the top.
double polarY(double cy, double r, double degrees) { return cy - r * std::sin(degrees * kRad); }

// The order of the angles sets the direction. From 240 to -60 the span is 300, so both flags are
// 1; with centre (-5.85, 0.35) and radius 2.12 the result is M-6.91,2.19 A2.12,2.12 0 1 1
// -4.79,2.19. A full turn would start and end at the same point, which SVG draws as nothing.
std::string arcPath(double cx, double cy, double r, double a0, double a1) {
    // Counter-clockwise in the dial's sense is clockwise on screen (y down): sweep flag 0.
    bool large = std::abs(a1 - a0) > 180;
    int sweep = a1 > a0 ? 0 : 1;
    return std::string("M") + num(polarX(cx, r, a0)) + "," + num(polarY(cy, r, a0)) + " A" +
           num(r) + "," + num(r) + " 0 " + (large ? "1" : "0") + " " + (sweep ? "1" : "0") + " " +
           num(polarX(cx, r, a1)) + "," + num(polarY(cy, r, a1));
}

}  // namespace cruscotto::content
