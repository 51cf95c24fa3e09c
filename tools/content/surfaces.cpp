// Large surfaces: skins (transparent accent overlays over the whole dashboard, one accent each) and
// backgrounds (the dashboard's backdrop, also worn by the app buttons' frames). Quiet, low-contrast
// patterns on the dark base so the instruments in front stay the brightest things on screen.
#include <cmath>
#include <cstdint>
#include <string>

#include "text/number_format.hpp"
#include "tools/content/palette.hpp"
#include "tools/content/pictures.hpp"

namespace cruscotto::content {

namespace {

using namespace palette;

// A fixed-seed generator, so every build draws the same pictures.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : s_(seed) {}
    // Unsigned arithmetic wraps at 2^32, which serves as the modulus. The low 8 bits, the least
    // random ones in a generator of this kind, are dropped, and the other 24 are divided by 2^24,
    // so the result is at least 0 and always below 1.
    double next() {
        s_ = s_ * 1664525u + 1013904223u;
        return double(s_ >> 8) / double(1u << 24);
    }

private:
    std::uint32_t s_;
};

std::string s(std::string_view v) { return std::string(v); }

// Where the dashboard's parts sit on the skin plate (scene units; the plate is 18.5 x 9.4,
// centred, screen up at -z). The skins outline them in the accent colour.
namespace layout {
// Measured from the plate's centre, so the edges lie at x = ±9.25 and z = ±4.7. The widest reach
// is the speedometer's glow, which ends at -5.85 - 3.02 = -8.87. Anything placed further out than
// the edges is cut off.
constexpr double kPlateW = 18.5, kPlateH = 9.4;
constexpr double kSpeedX = -5.85, kSpeedZ = 0.35, kSpeedR = 2.12;
constexpr double kCompassX = 5.3, kCompassZ = -1.3, kCompassR = 1.48;
constexpr double kMapX = 4.95, kMapZ = 2.25, kMapHalf = 1.2;
constexpr double kDrumHalfW = 3.6, kDrumTop = -3.1, kDrumBottom = 2.5;
constexpr double kBandLine = -3.24;
}  // namespace layout

// index counts from 0 and is not checked, so it must stay below kAccents.size(). No base is
// painted: whatever the shapes leave uncovered stays transparent.
Svg skin(int index) {
    using namespace layout;
    std::string accent(kAccents[index]);
    Svg svg(kPlateW, kPlateH);
    // Both gradients use the default bounding-box units, so one glow fits either dial's circle
    // whatever its radius. The same units paint nothing on a purely horizontal line, whose box has
    // no height, so the band edge that uses the fade is a thin rect.
    svg.raw(
        "<defs><radialGradient id='glow'>"
        "<stop offset='0' stop-color='" +
        accent +
        "' stop-opacity='0.2'/>"
        "<stop offset='0.7' stop-color='" +
        accent +
        "' stop-opacity='0.07'/>"
        "<stop offset='1' stop-color='" +
        accent +
        "' stop-opacity='0'/></radialGradient>"
        "<linearGradient id='fade' x1='0' y1='0' x2='1' y2='0'>"
        "<stop offset='0' stop-color='" +
        accent +
        "' stop-opacity='0'/>"
        "<stop offset='0.2' stop-color='" +
        accent +
        "' stop-opacity='0.6'/>"
        "<stop offset='0.8' stop-color='" +
        accent +
        "' stop-opacity='0.6'/>"
        "<stop offset='1' stop-color='" +
        accent + "' stop-opacity='0'/></linearGradient></defs>");
    // Moves the origin to the plate's centre so the layout constants can be used as they are, with
    // z as SVG's y because both grow downwards. The map's centre (4.95, 2.25) lands at (14.2,
    // 6.95).
    svg.open("g transform='translate(" + num(kPlateW / 2) + " " + num(kPlateH / 2) + ")'");
    auto line = [&](double opacity, double width) {
        return "fill='none' stroke='" + accent + "' stroke-opacity='" + num(opacity) +
               "' stroke-width='" + num(width) + "' stroke-linecap='round'";
    };
    // Soft light behind the two dials.
    svg.circle(kSpeedX, kSpeedZ, kSpeedR + 0.9, "fill='url(#glow)'");
    svg.circle(kCompassX, kCompassZ, kCompassR + 0.7, "fill='url(#glow)'");
    // Pods: open arcs round the dials, with short end ticks.
    svg.path(arcPath(kSpeedX, kSpeedZ, kSpeedR, 240, -60), line(0.9, 0.06));
    // Angles run counter-clockwise from the right, so 200 to 160 is a 40 degree arc on the dial's
    // left and the next one mirrors it on the right. The main arc, 240 down to -60, leaves a 60
    // degree gap at the bottom.
    svg.path(arcPath(kSpeedX, kSpeedZ, kSpeedR + 0.12, 200, 160), line(0.35, 0.025));
    svg.path(arcPath(kSpeedX, kSpeedZ, kSpeedR + 0.12, 20, -20), line(0.35, 0.025));
    for (double a : {240.0, -60.0})
        svg.line(polarX(kSpeedX, kSpeedR - 0.12, a), polarY(kSpeedZ, kSpeedR - 0.12, a),
                 polarX(kSpeedX, kSpeedR + 0.12, a), polarY(kSpeedZ, kSpeedR + 0.12, a),
                 line(0.9, 0.06));
    svg.path(arcPath(kCompassX, kCompassZ, kCompassR, 215, -35), line(0.9, 0.055));
    // The map: corner brackets. (std::string("M"): GCC 12 warns of "M" + temporary, -Wrestrict.)
    for (int cx : {-1, 1})
        for (int cz : {-1, 1}) {
            // cx and cz are signs that choose the corner, and subtracting them points both arms
            // inwards. For (1, 1) the path is 5.73,3.45 to 6.15,3.45 to 6.15,3.03.
            double x = kMapX + cx * kMapHalf, z = kMapZ + cz * kMapHalf, l = 0.42;
            svg.path(std::string("M") + num(x - cx * l) + "," + num(z) + " L" + num(x) + "," +
                         num(z) + " L" + num(x) + "," + num(z - cz * l),
                     line(0.9, 0.06));
        }
    // The carousel: brackets at both ends of the drum.
    for (int side : {-1, 1}) {
        double x = side * kDrumHalfW, t = 0.22;
        svg.path(std::string("M") + num(x - side * t) + "," + num(kDrumTop) + " L" + num(x) + "," +
                     num(kDrumTop) + " L" + num(x) + "," + num(kDrumBottom) + " L" +
                     num(x - side * t) + "," + num(kDrumBottom),
                 line(0.7, 0.04));
        // A short bar just outside each bracket. Its span, -1.3 to 0.7, is centred on -0.3, the
        // middle of the drum's -3.1 to 2.5, so it has to move if the drum's limits change.
        svg.line(x + side * 0.08, -1.3, x + side * 0.08, 0.7, line(0.9, 0.05));
    }
    // Under the page controls, a soft bar of light.
    svg.rect(-2.4, 3.0, 6.4, 1.1, 0.5, "fill='" + accent + "' fill-opacity='0.08'");
    svg.line(-2.2, 4.3, 3.9, 4.3, line(0.6, 0.035));
    // The top band's lower edge, fading out at both ends.
    svg.rect(-kPlateW / 2 + 0.6, kBandLine - 0.015, kPlateW - 1.2, 0.03, 0, "fill='url(#fade)'");
    svg.close("g");
    return svg;
}

// Shared frame for every background: base gradient under, vignette over.
void backdropUnder(Svg& svg, std::string_view centre, std::string_view edge) {
    // Defines the vignette gradient too, so backdropOver depends on this having been called on the
    // same Svg.
    svg.raw(
        "<defs><radialGradient id='bg' cx='50%' cy='40%' r='75%'>"
        "<stop offset='0' stop-color='" +
        s(centre) +
        "'/>"
        "<stop offset='1' stop-color='" +
        s(edge) +
        "'/></radialGradient>"
        "<radialGradient id='vig' cx='50%' cy='50%' r='70%'>"
        "<stop offset='0.6' stop-color='#000' stop-opacity='0'/>"
        "<stop offset='1' stop-color='#000' stop-opacity='0.55'/></radialGradient></defs>");
    // This fill is opaque and hides whatever was drawn earlier, so it has to precede the pattern.
    svg.rect(0, 0, 1024, 576, 0, "fill='url(#bg)'");
}

// The darkening starts at 0.6 of the gradient's radius, leaving the middle untouched. It is about
// 0.16 at the middle of each side and reaches the full 0.55 in the corners.
void backdropOver(Svg& svg) { svg.rect(0, 0, 1024, 576, 0, "fill='url(#vig)'"); }

// Without fill='none' SVG would fill the open paths in black. The opacity passes through num, so
// it lands on hundredths: 0.026 is written as 0.03.
std::string hair(std::string_view colour, double opacity, double width = 2) {
    return "fill='none' stroke='" + s(colour) + "' stroke-opacity='" + num(opacity) +
           "' stroke-width='" + num(width) + "' stroke-linecap='round' stroke-linejoin='round'";
}

// The view is 1024 by 576, the same as the requested picture size, so the numbers below can be
// read as pixels. Any n without a case of its own, 9 included, gets the waves.
Svg background(int n) {
    Svg svg(1024, 576);
    switch (n) {
        case 1: {  // night glow with a faint horizon
            backdropUnder(svg, "#223040", "#080B0F");
            for (int i = 0; i < 5; ++i)
                svg.line(0, 360 + i * 28, 1024, 360 + i * 28, hair("#7FA6C8", 0.05 - i * 0.008));
            break;
        }
        case 2: {  // hexagon grid
            backdropUnder(svg, "#1E2A36", "#080B0F");
            // Flat-topped hexagons of side r: columns are 1.5 r = 51 apart, rows h = 58.9 apart,
            // and odd columns drop by half a row. Both loops start at -1 and run past the far
            // edges so that no border is left bare.
            double r = 34, h = r * std::sqrt(3.0);
            std::string d;
            for (int row = -1; row < 11; ++row)
                for (int col = -1; col < 22; ++col) {
                    // For column -1 the remainder is -1, which still counts as true, so that
                    // column is shifted like the other odd ones.
                    double cx = col * r * 1.5, cy = row * h + (col % 2 ? h / 2 : 0);
                    // Seven points, the last repeating the first, close the outline. All cells
                    // share one path, so an edge common to two cells is stroked once and does not
                    // come out darker.
                    for (int k = 0; k <= 6; ++k) {
                        double a = k * 60.0 * 3.14159265358979 / 180.0;
                        d += (k ? " L" : " M") + num(cx + r * std::cos(a)) + "," +
                             num(cy + r * std::sin(a));
                    }
                }
            svg.path(d, hair("#8FB3D1", 0.07));
            break;
        }
        case 3: {  // contour lines
            backdropUnder(svg, "#1F2B33", "#08090C");
            for (int k = 1; k < 16; ++k) {
                std::string d;
                for (int i = 0; i <= 72; ++i) {
                    double a = i * 5.0 * 3.14159265358979 / 180.0;
                    // The multiples of a must be whole numbers, or the ring would not meet itself
                    // after 360 degrees. The k terms turn the bulges a little from ring to ring.
                    double rr =
                        k * 30.0 *
                        (1 + 0.12 * std::sin(3 * a + k * 0.4) + 0.06 * std::cos(5 * a - k * 0.3));
                    d += (i ? " L" : "M") + num(620 + rr * 1.3 * std::cos(a)) + "," +
                         num(300 + rr * std::sin(a));
                }
                svg.path(d + " Z", hair("#8CC0C8", 0.085 - k * 0.003));
            }
            break;
        }
        case 4: {  // diagonal pinstripes
            backdropUnder(svg, "#212935", "#08090D");
            // Each line climbs at 45 degrees and ends 576 further right, so the start must lie
            // well left of the canvas: from x = -600 the line reaches the top at -24, which leaves
            // the upper left corner covered.
            for (int x = -600; x < 1100; x += 18)
                svg.line(x, 576, x + 576, 0, hair("#B0BCCB", (x / 18) % 4 == 0 ? 0.06 : 0.025));
            break;
        }
        case 5: {  // carbon weave
            backdropUnder(svg, "#1C222B", "#07080A");
            // The two light squares sit diagonally in a 24-unit tile and repeat as a checkerboard.
            // One has its dark strip along the top and the other down its left side, which
            // suggests threads crossing.
            svg.raw(
                "<defs><pattern id='weave' width='24' height='24' patternUnits='userSpaceOnUse'>"
                "<rect width='12' height='12' fill='#FFFFFF' fill-opacity='0.035'/>"
                "<rect x='12' y='12' width='12' height='12' fill='#FFFFFF' fill-opacity='0.035'/>"
                "<rect x='0' y='0' width='12' height='4' fill='#000' fill-opacity='0.25'/>"
                "<rect x='12' y='12' width='4' height='12' fill='#000' fill-opacity='0.25'/>"
                "</pattern></defs>");
            svg.rect(0, 0, 1024, 576, 0, "fill='url(#weave)'");
            break;
        }
        case 6: {  // dot grid
            backdropUnder(svg, "#212B3B", "#07090D");
            for (int y = 16; y < 576; y += 32)
                for (int x = 16; x < 1024; x += 32)
                    svg.circle(x, y, 2.2, "fill='#9DB4CC' fill-opacity='0.12'");
            break;
        }
        case 7: {  // road grid running to a horizon
            backdropUnder(svg, "#232D3B", "#07080B");
            for (int i = -12; i <= 12; ++i)
                svg.line(512 + i * 14, 250, 512 + i * 130, 576, hair("#88A6C4", 0.07));
            for (int k = 0; k < 9; ++k) {
                // The exponent above 1 crowds the lines near the horizon: k = 0 gives 250, k = 4
                // about 344 and k = 8 gives 576.
                double y = 250 + 326 * std::pow(k / 8.0, 1.8);
                svg.line(0, y, 1024, y, hair("#88A6C4", 0.02 + k * 0.007));
            }
            svg.line(0, 250, 1024, 250, hair("#9CC4E4", 0.12));
            break;
        }
        case 8: {  // circuit traces
            backdropUnder(svg, "#1D2A32", "#07090B");
            // Four numbers are drawn per trace, in the order x, y, l1, l2. Adding or reordering a
            // draw changes the traces that follow.
            Lcg rnd(99u);
            for (int i = 0; i < 46; ++i) {
                double x = std::floor(rnd.next() * 32) * 32, y = std::floor(rnd.next() * 18) * 32;
                double l1 = 64 + std::floor(rnd.next() * 5) * 32,
                       l2 = 32 + std::floor(rnd.next() * 3) * 32;
                // Runs right by l1, then down at 45 degrees by l2. With x = 96, y = 64, l1 = 128
                // and l2 = 64 it goes 96,64 to 224,64 to 288,128.
                std::string d = std::string("M") + num(x) + "," + num(y) + " L" + num(x + l1) +
                                "," + num(y) + " L" + num(x + l1 + l2) + "," + num(y + l2);
                svg.path(d, hair("#7FC4C0", 0.09));
                svg.circle(x, y, 4,
                           "fill='none' stroke='#7FC4C0' stroke-opacity='0.14' stroke-width='2'");
                svg.circle(x + l1 + l2, y + l2, 3, "fill='#7FC4C0' fill-opacity='0.14'");
            }
            break;
        }
        default: {  // layered waves
            backdropUnder(svg, "#212A3B", "#08090D");
            for (int k = 0; k < 12; ++k) {
                std::string d;
                for (int x = 0; x <= 1024; x += 16) {
                    // Neighbouring waves have baselines 26 apart, while their phase shifts move
                    // them at most about 19 relative to each other, so they never cross.
                    double y = 200 + k * 26 + 22 * std::sin(x * 0.006 + k * 0.5) +
                               10 * std::sin(x * 0.017 - k * 0.8);
                    d += (x ? " L" : "M") + num(x) + "," + num(y);
                }
                svg.path(d, hair("#9AB0D8", 0.03 + 0.005 * k));
            }
            break;
        }
    }
    backdropOver(svg);
    return svg;
}

}  // namespace

void makeSkins(Writer& out) {
    // File names count from 1 while accents count from 0. A new accent gets its picture without a
    // change here.
    for (int i = 0; i < int(kAccents.size()); ++i)
        out.picture("skin_" + numbers::integer(i + 1), skin(i), 1024, 512);
}

void makeBackgrounds(Writer& out) {
    for (int n = 1; n <= 9; ++n)
        out.picture("Background" + numbers::integer(n), background(n), 1024, 576);
}

}  // namespace cruscotto::content
