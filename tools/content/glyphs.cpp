/*
 * Builds the shared icon shapes as SVG, in two ways. The sun and moon are written straight into
 * the caller's Svg, while the others return text: attributes from stroke, whole elements from
 * cloud and sparkle, and bare path data from gearPath, which the caller has to put into a path of
 * its own.
 */
#include "tools/content/glyphs.hpp"

#include <cmath>

#include "tools/content/palette.hpp"

namespace cruscotto::content::glyphs {

std::string stroke(std::string_view colour, double factor) {
    return "fill='none' stroke='" + std::string(colour) + "' stroke-width='" +
           num(palette::kStroke * factor) + "' stroke-linecap='round' stroke-linejoin='round'";
}

std::string cloud(double cx, double cy, double s, std::string_view fill) {
    auto c = [&](double x, double y, double r) {
        return "<circle cx='" + num(cx + x * s) + "' cy='" + num(cy + y * s) + "' r='" +
               num(r * s) + "'/>";
    };
    std::string g = "<g fill='" + std::string(fill) + "'>";
    // All offsets scale with s about the centre. The outer two circles both reach down to 22 (6 +
    // 16 and 8 + 14), and the rectangle fills the space between them to that depth, giving a flat
    // base.
    g += c(-18, 6, 16) + c(4, -6, 22) + c(24, 8, 14);
    g += "<rect x='" + num(cx - 18 * s) + "' y='" + num(cy + 6 * s) + "' width='" + num(42 * s) +
         "' height='" + num(16 * s) + "'/>";
    g += "</g>";
    return g;
}

void sun(Svg& svg, double cx, double cy, double r, std::string_view colour) {
    svg.circle(cx, cy, r, "fill='" + std::string(colour) + "'");
    for (int i = 0; i < 8; ++i) {
        double a = i * 45.0;
        svg.line(polarX(cx, r + 8, a), polarY(cy, r + 8, a), polarX(cx, r + 16, a),
                 polarY(cy, r + 16, a), stroke(colour));
    }
}

// White parts of the mask show and black parts hide, so the black circle bites into the disc from
// the upper right. For r = 20 it sits 11 right and 9 up with radius 16.4. Two moons in one picture
// need different ids, as the disc finds its mask by id.
void moon(Svg& svg, double cx, double cy, double r, std::string_view colour, std::string_view id) {
    std::string m(id);
    svg.raw("<mask id='" + m + "'><rect x='0' y='0' width='100%' height='100%' fill='#fff'/>" +
            "<circle cx='" + num(cx + r * 0.55) + "' cy='" + num(cy - r * 0.45) + "' r='" +
            num(r * 0.82) + "' fill='#000'/></mask>");
    svg.circle(cx, cy, r, "fill='" + std::string(colour) + "' mask='url(#" + m + ")'");
}

std::string sparkle(double cx, double cy, double r, std::string_view fill) {
    // The control points lie close to the centre, bending each side inward; at half the radius the
    // sides would be straight.
    double k = r * 0.28;
    return "<path d='M" + num(cx) + "," + num(cy - r) + " Q" + num(cx + k) + "," + num(cy - k) +
           " " + num(cx + r) + "," + num(cy) + " Q" + num(cx + k) + "," + num(cy + k) + " " +
           num(cx) + "," + num(cy + r) + " Q" + num(cx - k) + "," + num(cy + k) + " " +
           num(cx - r) + "," + num(cy) + " Q" + num(cx - k) + "," + num(cy - k) + " " + num(cx) +
           "," + num(cy - r) + " Z' fill='" + std::string(fill) + "'/>";
}

std::string gearPath(double cx, double cy, double ro, double ri, double rh, int teeth) {
    // Each tooth: flat top over 40% of its pitch, flanks sloping to the root circle.
    std::string d;
    double pitch = 360.0 / teeth;
    for (int i = 0; i < teeth; ++i) {
        double a = 90 + i * pitch;
        // With 8 teeth the pitch is 45: the first tooth is flat from 81 to 99 degrees and meets
        // the root circle at 75.6 and 104.4. The arc then runs to 120.6, where the next tooth
        // starts.
        double pts[4][2] = {{a - pitch * 0.32, ri},
                            {a - pitch * 0.2, ro},
                            {a + pitch * 0.2, ro},
                            {a + pitch * 0.32, ri}};
        for (int k = 0; k < 4; ++k) {
            d += (i == 0 && k == 0) ? "M" : " L";
            d +=
                num(polarX(cx, pts[k][1], pts[k][0])) + "," + num(polarY(cy, pts[k][1], pts[k][0]));
        }
        double next = a + pitch - pitch * 0.32;
        d += " A" + num(ri) + "," + num(ri) + " 0 0 0 " + num(polarX(cx, ri, next)) + "," +
             num(polarY(cy, ri, next));
    }
    d += " Z";
    if (rh > 0) {
        // Two half circles, because an SVG arc that ends where it starts draws nothing. They run
        // clockwise, against the outline, so the nonzero fill rule leaves the hole empty.
        d += " M" + num(cx + rh) + "," + num(cy) + " A" + num(rh) + "," + num(rh) + " 0 1 1 " +
             num(cx - rh) + "," + num(cy) + " A" + num(rh) + "," + num(rh) + " 0 1 1 " +
             num(cx + rh) + "," + num(cy) + " Z";
    }
    return d;
}

}  // namespace cruscotto::content::glyphs
