// Instrument faces: speedometer, compass and clock. Drawn in a 512-unit box with the face disc
// filling it; outside the disc is transparent. Up in the picture is up on the dashboard. Each has
// a HUD variant ("_hud"): a plain black face, every mark in the one HUD colour, no gradient,
// since glass shows anything brighter than black as a veil.
#include <string>

#include "text/number_format.hpp"
#include "tools/content/glyphs.hpp"
#include "tools/content/palette.hpp"
#include "tools/content/pictures.hpp"

namespace cruscotto::content {

namespace {

using namespace palette;

constexpr double C = 256;  // centre
constexpr std::string_view kDialAccent = kAccents[0];
// The digits' lit colour (0.42, 0.86, 1.0).
constexpr std::string_view kHud = "#6BDBFF";

// A mark's colour: its own, or the HUD colour.
std::string ink(std::string_view colour, bool hud) { return std::string(hud ? kHud : colour); }

// The anchor centres text on its x, but y is the baseline, which is why callers add 10 to 17 units
// to bring a label down onto its point.
std::string font(double size, bool bold = false) {
    return "font-family='" + std::string(kSans) + "' font-size='" + num(size) + "'" +
           (bold ? " font-weight='bold'" : "") + " text-anchor='middle'";
}

// Face, glass-like rim and a soft highlight on the upper left; in the HUD, black alone.
void face(Svg& svg, bool hud) {
    if (hud) {
        svg.circle(C, C, 254, "fill='#000'");
        return;
    }
    svg.raw(
        "<defs>"
        "<radialGradient id='face' cx='50%' cy='42%' r='58%'>"
        "<stop offset='0' stop-color='#18202A'/><stop offset='0.75' stop-color='#10161D'/>"
        "<stop offset='1' stop-color='#0A0E13'/></radialGradient>"
        "<linearGradient id='rim' x1='0' y1='0' x2='0' y2='1'>"
        "<stop offset='0' stop-color='#5A6878'/><stop offset='0.5' stop-color='#2A3440'/>"
        "<stop offset='1' stop-color='#151B22'/></linearGradient>"
        "</defs>");
    svg.circle(C, C, 254, "fill='url(#rim)'");
    svg.circle(C, C, 242, "fill='url(#face)'");
    svg.circle(C, C, 242, "fill='none' stroke='#000' stroke-opacity='0.5' stroke-width='3'");
    svg.path(arcPath(C, C, 248, 105, 165),
             "fill='none' stroke='#FFFFFF' stroke-opacity='0.28' stroke-width='3' "
             "stroke-linecap='round'");
}

// Draws a radial mark from r0 out to r1. Butt caps end it exactly at those radii; round ones would
// push the scale marks past 230 towards the arcs.
void tick(Svg& svg, double angle, double r0, double r1, double width, std::string_view colour) {
    svg.line(polarX(C, r0, angle), polarY(C, r0, angle), polarX(C, r1, angle), polarY(C, r1, angle),
             "stroke='" + std::string(colour) + "' stroke-width='" + num(width) +
                 "' stroke-linecap='butt'");
}

// The scale sweeps 260 degrees from 230 (0, lower left) clockwise to -30 (the top of the scale,
// lower right), as the needle does; the top of the range in red.
Svg speedometer(int top, int redFrom, bool hud) {
    Svg svg(512, 512);
    face(svg, hud);
    auto angleOf = [top](double v) { return 230.0 - 260.0 * v / top; };
    svg.path(arcPath(C, C, 235, angleOf(0), angleOf(redFrom)), "fill='none' stroke='" +
                                                                   ink(kDialAccent, hud) +
                                                                   "' stroke-opacity='0.8' "
                                                                   "stroke-width='4'");
    svg.path(arcPath(C, C, 234, angleOf(redFrom), angleOf(top)),
             "fill='none' stroke='" + ink(kWarn, hud) + "' stroke-width='6'");
    for (int v = 0; v <= top; v += 2) {
        bool major = v % 10 == 0;
        std::string colour = ink(v >= redFrom ? kWarn : (major ? kText : kMuted), hud);
        tick(svg, angleOf(v), major ? 202 : 216, 230, major ? 6 : 3, colour);
        if (major) {
            double a = angleOf(v);
            svg.text(polarX(C, 170, a), polarY(C, 170, a) + 10, numbers::integer(v),
                     font(28, true) + " fill='" + ink(v >= redFrom ? kWarn : kText, hud) + "'");
        }
    }
    return svg;
}

Svg compass(bool hud) {
    Svg svg(512, 512);
    face(svg, hud);
    // Bearings run clockwise from north at the top.
    auto angleOf = [](double bearing) { return 90.0 - bearing; };
    for (int b = 0; b < 360; b += 5) {
        bool major = b % 30 == 0;
        tick(svg, angleOf(b), major ? 202 : 216, 230, major ? 6 : 3,
             ink(b == 0 ? kWarn : (major ? kText : kMuted), hud));
    }
    const char* cardinal[4] = {"N", "E", "S", "W"};
    for (int b = 0; b < 360; b += 30) {
        double a = angleOf(b);
        double x = polarX(C, 170, a), y = polarY(C, 170, a);
        bool isCardinal = b % 90 == 0;
        std::string label = isCardinal ? cardinal[b / 90] : numbers::integer(b);
        std::string colour = ink(b == 0 ? kWarn : (isCardinal ? kText : kSoft), hud);
        svg.text(x, y + (isCardinal ? 15 : 10), label,
                 font(isCardinal ? 44 : 28, isCardinal) + " fill='" + colour +
                     "' transform='rotate(" + num(b) + " " + num(x) + " " + num(y) + ")'");
    }
    // A quiet rose in the middle, pointing north.
    svg.circle(C, C, 96, "fill='none' stroke='" + ink(kLine, hud) + "' stroke-width='3'");
    svg.line(C, C - 112, C, C + 112, "stroke='" + ink(kLine, hud) + "' stroke-width='3'");
    svg.line(C - 112, C, C + 112, C, "stroke='" + ink(kLine, hud) + "' stroke-width='3'");
    svg.path("M256,166 L268,246 L256,256 L244,246 Z", "fill='" + ink(kWarn, hud) + "'");
    // In the HUD the south half is an outline only: one colour, and north still reads first.
    svg.path("M256,346 L268,266 L256,256 L244,266 Z",
             hud ? "fill='none' stroke='" + ink(kMuted, hud) + "' stroke-width='3'"
                 : "fill='" + std::string(kMuted) + "'");
    return svg;
}

Svg clockFace(bool hud) {
    Svg svg(512, 512);
    face(svg, hud);
    for (int m = 0; m < 60; ++m) {
        bool hour = m % 5 == 0;
        tick(svg, 90 - m * 6.0, hour ? 200 : 216, 230, hour ? 8 : 3,
             ink(hour ? kText : kMuted, hud));
    }
    const int quarter[4] = {12, 3, 6, 9};
    for (int i = 0; i < 4; ++i) {
        double a = 90 - i * 90.0;
        svg.text(polarX(C, 162, a), polarY(C, 162, a) + 17, numbers::integer(quarter[i]),
                 font(48, true) + " fill='" + ink(kText, hud) + "'");
    }
    svg.circle(C, C, 14, "fill='" + ink(kDialAccent, hud) + "'");
    return svg;
}

}  // namespace

void makeDials(Writer& out) {
    for (bool hud : {false, true}) {
        const std::string variant = hud ? "_hud" : "";
        out.picture("dial/speed" + variant, speedometer(130, 110, hud), 512, 512);
        out.picture("dial/speed_mph" + variant, speedometer(80, 70, hud), 512, 512);
        out.picture("dial/compass" + variant, compass(hud), 512, 512);
        out.picture("dial/clock" + variant, clockFace(hud), 512, 512);
    }
}

}  // namespace cruscotto::content
