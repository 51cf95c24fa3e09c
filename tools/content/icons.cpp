// Icon-like pictures: weather conditions, day names, promoted apps, interface glyphs. All are
// flat shapes in the 128-unit box with the shared stroke; the ones the scene tints (weather,
// day names, indicators, glyphs) are white on transparent so the material colour shows through.
#include <array>
#include <string>

#include "text/number_format.hpp"
#include "tools/content/glyphs.hpp"
#include "tools/content/palette.hpp"
#include "tools/content/pictures.hpp"

namespace cruscotto::content {

namespace {

using namespace palette;
using glyphs::stroke;

constexpr std::string_view kFront = "#FFFFFF";
constexpr std::string_view kBack = "#AEB9C5";  // the element behind, a step darker

// A cutout around a cloud, so whatever sits behind it separates with a clean gap.
void cloudGap(Svg& svg, std::string_view id, double cx, double cy, double s) {
    // In an SVG mask white lets the content show and black hides it. The black stroke is centred
    // on the cloud's edge, so half its width, 0.75 of kStroke, reaches outside the cloud and forms
    // the gap. The cloud drawn in front must use the same centre and scale, or the gap will not
    // follow its outline.
    svg.raw("<mask id='" + std::string(id) +
            "'><rect x='0' y='0' width='100%' height='100%' fill='#fff'/>" +
            "<g stroke='#000' stroke-width='" + num(kStroke * 1.5) + "' stroke-linejoin='round'>" +
            glyphs::cloud(cx, cy, s, "#000") + "</g></mask>");
}

// Two sparkles of different size for the night variants, in the upper right unless left is set.
void stars(Svg& svg, bool left = false) {
    svg.raw(glyphs::sparkle(left ? 28 : 100, 22, 9, kBack));
    svg.raw(glyphs::sparkle(left ? 44 : 84, 12, 5, kBack));
}

void rainLines(Svg& svg, int count, double y0, double len) {
    // Centres the tops of the drops on x = 64 at a pitch of 18: four start at 37, 55, 73 and 91,
    // three at 46, 64 and 82. Odd drops hang 6 units lower, and all slant down to the left.
    double x0 = 64 - (count - 1) * 9;
    for (int i = 0; i < count; ++i) {
        double x = x0 + i * 18;
        double y = y0 + (i % 2) * 6;
        svg.line(x, y, x - len * 0.35, y + len, stroke(kBack));
    }
}

Svg weather(std::string_view code) {
    Svg svg(kIconBox, kIconBox);
    // The first two characters choose the picture and a final 'n' the night variant, so "10n" is
    // kind 10 with a moon. code must not be empty, since back() reads its last character. A kind
    // that no branch names is drawn as mist.
    std::string kind(code.substr(0, 2));
    bool night = code.back() == 'n';
    // Draws the sun, or by night a moon with a radius 6 larger. Behind a cloud it takes the darker
    // colour and is masked by "gap", so a branch that passes true must also define that mask with
    // cloudGap.
    auto sky = [&](double cx, double cy, double r, bool behindCloud) {
        if (behindCloud) svg.open("g mask='url(#gap)'");
        if (night)
            glyphs::moon(svg, cx, cy, r + 6, behindCloud ? kBack : kFront, "moon");
        else
            glyphs::sun(svg, cx, cy, r, behindCloud ? kBack : kFront);
        if (behindCloud) svg.close("g");
    };
    if (kind == "01") {
        sky(64, 64, 24, false);
        if (night) svg.raw(glyphs::sparkle(98, 30, 8, kBack));
    } else if (kind == "02") {
        // The order of drawing is the depth: mask, then the sky body cut by it, then the cloud,
        // unmasked, at the very position and scale given to the mask.
        cloudGap(svg, "gap", 70, 78, 0.95);
        sky(48, 48, 16, true);
        svg.raw(glyphs::cloud(70, 78, 0.95, kFront));
    } else if (kind == "03") {
        if (night) stars(svg);
        svg.raw(glyphs::cloud(62, 68, 1.15, kFront));
    } else if (kind == "04") {
        // The rear cloud at (80, 48) takes up the upper right, so here the stars go to the left.
        if (night) stars(svg, true);
        cloudGap(svg, "gap", 58, 74, 1.05);
        // It is the rear cloud that gets cut: the mask has the shape of the front cloud, drawn
        // whole afterwards.
        svg.open("g mask='url(#gap)'");
        svg.raw(glyphs::cloud(80, 48, 0.8, kBack));
        svg.close("g");
        svg.raw(glyphs::cloud(58, 74, 1.05, kFront));
    } else if (kind == "09") {
        if (night) stars(svg);
        svg.raw(glyphs::cloud(62, 52, 1.1, kFront));
        rainLines(svg, 4, 92, 18);
    } else if (kind == "10") {
        cloudGap(svg, "gap", 66, 60, 0.95);
        sky(44, 36, 14, true);
        svg.raw(glyphs::cloud(66, 60, 0.95, kFront));
        rainLines(svg, 3, 94, 16);
    } else if (kind == "11") {
        if (night) stars(svg);
        svg.raw(glyphs::cloud(62, 50, 1.1, kFront));
        // The bolt is drawn after the cloud and begins at y = 82. The thin round-joined stroke in
        // the fill's own colour softens its sharp points.
        svg.path("M68,82 L50,106 L64,106 L56,124 L82,96 L68,96 L76,82 Z",
                 "fill='" + std::string(kBack) + "' stroke='" + std::string(kBack) +
                     "' stroke-width='3' stroke-linejoin='round'");
    } else if (kind == "13") {
        if (night) stars(svg);
        svg.raw(glyphs::cloud(62, 52, 1.1, kFront));
        // Three flakes above and two below, the lower ones set midway between their upper
        // neighbours.
        const double flakes[5][2] = {{40, 98}, {64, 96}, {88, 98}, {52, 116}, {76, 116}};
        for (auto& f : flakes) svg.circle(f[0], f[1], 5, "fill='" + std::string(kBack) + "'");
    } else {  // 50: mist
        if (night) stars(svg);
        // Each row is start x, end x and y, so {30, 92, 46} runs from (30, 46) to (92, 46). The
        // short darker strokes that follow continue the rows at y = 62 and y = 106 after a break;
        // move them together with their bands.
        const double bands[4][3] = {{30, 92, 46}, {22, 82, 62}, {36, 106, 76}, {28, 70, 90}};
        for (auto& b : bands) svg.line(b[0], b[2], b[1], b[2], stroke(kFront));
        svg.line(96, 62, 104, 62, stroke(kBack));
        svg.line(86, 106, 102, 106, stroke(kBack));
    }
    return svg;
}

Svg dayName(std::string_view name) {
    Svg svg(256, 96);
    // Letter spacing also follows the last letter, so a centred word looks half of 6 too far left;
    // anchoring at 131 instead of 128 makes up for those 3 units.
    svg.text(131, 70, name,
             "font-family='" + std::string(kSans) +
                 "' font-weight='bold' font-size='60' letter-spacing='6' text-anchor='middle' "
                 "fill='#FFFFFF'");
    return svg;
}

Svg promoted(int which) {
    constexpr std::array<std::string_view, 4> accents = {"#4D8EFF", "#E35BAA", "#3DD68C",
                                                         "#FF7B3A"};
    // which indexes the table before the switch is reached, so it must be 0 to 3; the switch's
    // default stands for 3 alone and does not catch other values.
    std::string a(accents[which]);
    Svg svg(kIconBox, kIconBox);
    svg.raw(
        "<defs><radialGradient id='face' cx='50%' cy='38%' r='62%'><stop offset='0' "
        "stop-color='" +
        std::string(kBase3) + "'/><stop offset='1' stop-color='" + std::string(kBase1) +
        "'/></radialGradient></defs>");
    svg.circle(64, 64, 64, "fill='url(#face)'");
    // The extra attribute is appended to the text from stroke(), so it needs its leading blank to
    // stay apart from the one before.
    svg.circle(64, 64, 56, stroke(a, 0.5) + " opacity='0.55'");
    switch (which) {
        case 0:  // navigation
            svg.path("M64,28 L90,96 L64,82 L38,96 Z",
                     "fill='" + a + "' " + "stroke='" + a +
                         "' stroke-width='6' stroke-linejoin='round'");
            break;
        case 1:  // music
            svg.path("M54,86 L54,38 L90,30 L90,78", stroke(a));
            // The beam runs parallel to the note's top edge, both rising 8 units over 36. The
            // heads drawn next reach x = 58 and 94, past the stems at 54 and 90, so they join up.
            svg.line(54, 48, 90, 40, stroke(a));
            svg.raw("<ellipse cx='46' cy='88' rx='12' ry='9' fill='" + a + "'/>");
            svg.raw("<ellipse cx='82' cy='80' rx='12' ry='9' fill='" + a + "'/>");
            break;
        case 2:  // messages
            svg.path(
                "M34,40 Q34,32 42,32 L86,32 Q94,32 94,40 L94,74 Q94,82 86,82 L58,82 L42,96 "
                "L44,82 L42,82 Q34,82 34,74 Z",
                "fill='" + a + "' stroke='" + a + "' stroke-width='4' stroke-linejoin='round'");
            // Dots at x = 50, 64 and 78, centred in the bubble; in the dark base colour they look
            // like holes in it.
            for (int i = 0; i < 3; ++i)
                svg.circle(50 + i * 14, 57, 5, "fill='" + std::string(kBase1) + "'");
            break;
        default:  // video
            svg.rect(30, 36, 68, 56, 12, stroke(a));
            svg.path("M56,50 L76,64 L56,78 Z", "fill='" + a + "' stroke='" + a +
                                                   "' stroke-width='6' stroke-linejoin='round'");
            break;
    }
    return svg;
}

Svg emptyCell() {
    Svg svg(kIconBox, kIconBox);
    svg.rect(6, 6, 116, 116, 18, "fill='" + std::string(kBase2) + "'");
    svg.rect(10, 10, 108, 108, 15, stroke(kLine, 0.5) + " stroke-dasharray='10 8'");
    // Both strokes of the plus span 28 units and cross at the centre of the box.
    svg.line(64, 50, 64, 78, stroke(kMuted));
    svg.line(50, 64, 78, 64, stroke(kMuted));
    return svg;
}

// An empty selector cell on a desktop, where choosing it clears the button: the slot with a
// struck circle, "none".
Svg clearCell() {
    Svg svg(kIconBox, kIconBox);
    svg.rect(6, 6, 116, 116, 18, "fill='" + std::string(kBase2) + "'");
    svg.rect(10, 10, 108, 108, 15, stroke(kLine, 0.5) + " stroke-dasharray='10 8'");
    svg.circle(64, 64, 20, stroke(kMuted));
    // The ends lie 14 units from the centre both ways, which is about 20 along the diagonal, so
    // the stroke stops on the circle.
    svg.line(50, 78, 78, 50, stroke(kMuted));
    return svg;
}

Svg glyph(std::string_view which) {
    Svg svg(kIconBox, kIconBox);
    // White, so that the material's colour decides what is seen. A name that no branch below knows
    // leaves the picture empty and transparent, without an error.
    std::string w(kFront);
    if (which == "forward") {
        svg.path("M50,34 L80,64 L50,94", stroke(w, 1.25));
    } else if (which == "back") {
        svg.path("M78,34 L48,64 L78,94", stroke(w, 1.25));
    } else if (which == "close") {
        svg.line(40, 40, 88, 88, stroke(w, 1.25));
        svg.line(88, 40, 40, 88, stroke(w, 1.25));
    } else if (which == "widget") {
        // i % 2 is the column and i / 2 the row. Squares of 26 at a pitch of 34 leave gaps of 8
        // and fill 34 to 94, centred in the box.
        for (int i = 0; i < 4; ++i)
            svg.rect(34 + (i % 2) * 34, 34 + (i / 2) * 34, 26, 26, 6, stroke(w));
    } else if (which == "zoom_in" || which == "zoom_out") {
        svg.circle(56, 56, 26, stroke(w));
        svg.line(76, 76, 96, 96, stroke(w, 1.25));
        svg.line(44, 56, 68, 56, stroke(w));
        // The two zoom signs share lens, handle and bar; this upright stroke alone turns the minus
        // into a plus.
        if (which == "zoom_in") svg.line(56, 44, 56, 68, stroke(w));
    } else if (which == "reset") {
        // Angles count from the right, with 90 at the top. The arc covers 270 degrees clockwise
        // from 120 to -150 and leaves the left quarter open. The arrow head that follows has its
        // tip at (38, 50), on the same circle just beyond the arc's start, so it points
        // counter-clockwise.
        svg.path(arcPath(64, 64, 30, 120, -150), stroke(w));
        svg.path("M36,26 L38,50 L60,42", stroke(w));
    } else if (which == "gps") {
        svg.circle(64, 64, 28, stroke(w));
        svg.circle(64, 64, 9, "fill='" + w + "'");
        // Four ticks from the ring's radius of 28 out to 44, right, up, left and down.
        for (int i = 0; i < 4; ++i) {
            double a = i * 90.0;
            svg.line(polarX(64, 28, a), polarY(64, 28, a), polarX(64, 44, a), polarY(64, 44, a),
                     stroke(w));
        }
    } else if (which == "network") {
        svg.circle(64, 96, 8, "fill='" + w + "'");
        // Radii 26, 44 and 62 about the dot, each a quarter circle from 135 to 45 degrees, so the
        // fan opens upwards.
        for (int i = 1; i <= 3; ++i) svg.path(arcPath(64, 96, 8 + i * 18, 135, 45), stroke(w));
    } else if (which == "busy") {
        // Twelve dots fading round the ring: one 30-degree tick shows as motion.
        for (int i = 0; i < 12; ++i) {
            // Dot 0 is at the top with opacity 0.15 + 0.85 = 1, and the following ones go
            // clockwise down to 0.15 for dot 11, so the tail never vanishes completely.
            double a = 90 - i * 30.0;
            svg.circle(polarX(64, 44, a), polarY(64, 44, a), 8,
                       "fill='" + w + "' opacity='" + num(0.15 + 0.85 * (11 - i) / 11.0) + "'");
        }
    } else if (which == "night") {
        glyphs::moon(svg, 64, 64, 36, w, "m");
    } else if (which == "skin") {
        svg.circle(64, 64, 36, stroke(w));
        // The arc runs from the top of the circle to its bottom on the left side (sweep flag 0),
        // which fills the left half.
        svg.path("M64,28 A36,36 0 0 0 64,100 Z", "fill='" + w + "'");
    } else if (which == "light") {
        glyphs::sun(svg, 64, 64, 20, w);
    } else if (which == "play") {
        svg.path("M46,32 L96,64 L46,96 Z", "fill='" + w + "'");
    } else if (which == "pause") {
        svg.rect(40, 34, 16, 60, 3, "fill='" + w + "'");
        svg.rect(72, 34, 16, 60, 3, "fill='" + w + "'");
    } else if (which == "next" || which == "previous") {
        // Drawn for next; previous is its mirror.
        const std::string flip = which == "previous" ? " transform='matrix(-1 0 0 1 128 0)'" : "";
        // The matrix maps x to 128 - x: the tip at 74 moves to 54 and the bar at 80 to 92 becomes
        // 36 to 48. Both shapes must carry it to stay together.
        svg.path("M34,36 L74,64 L34,92 Z", "fill='" + w + "'" + flip);
        svg.rect(80, 36, 12, 56, 3, "fill='" + w + "'" + flip);
    } else if (which == "music") {
        svg.path("M52,88 L52,36 L92,28 L92,80", stroke(w));
        svg.circle(42, 88, 11, "fill='" + w + "'");
        svg.circle(82, 80, 11, "fill='" + w + "'");
    } else if (which == "trip") {
        svg.path(arcPath(64, 70, 36, 200, -20), stroke(w));
        // The needle points to 60 degrees, up and to the right. The hub comes after it to cover
        // its inner end.
        svg.line(64, 70, polarX(64, 30, 60), polarY(70, 30, 60), stroke(w, 1.25));
        svg.circle(64, 70, 7, "fill='" + w + "'");
    }
    return svg;
}

// The base's radial glow, as a gradient named id.
std::string faceGradient(std::string_view id) {
    return "<defs><radialGradient id='" + std::string(id) +
           "' cx='50%' cy='40%' r='60%'><stop offset='0' stop-color='" + std::string(kBase3) +
           "'/><stop offset='1' stop-color='" + std::string(kBase0) + "'/></radialGradient></defs>";
}

// The project's mark: a dial arc with its needle in the accent, centred on (64, 66).
void mark(Svg& svg) {
    std::string a(kAccents[0]);
    // The scale sweeps 260 degrees clockwise, from 220 at the lower left to -40 at the lower
    // right. No background is drawn here; the caller has to lay it down first.
    svg.path(arcPath(64, 66, 34, 220, -40), stroke(a));
    for (int i = 0; i <= 4; ++i) {
        // Four steps of 65 make up the 260 degrees, so the ticks stand at 220, 155, 90, 25 and
        // -40, the first and last at the arc's ends.
        double ang = 220 - i * 65.0;
        svg.line(polarX(64, 22, ang), polarY(66, 22, ang), polarX(64, 26, ang), polarY(66, 26, ang),
                 stroke(std::string(kSoft), 0.5));
    }
    svg.line(64, 66, polarX(64, 30, 50), polarY(66, 30, 50), stroke(std::string(kWarn)));
    svg.circle(64, 66, 7, "fill='" + std::string(kText) + "'");
}

// The mark filling the logo gear's face.
Svg logo() {
    Svg svg(kIconBox, kIconBox);
    svg.raw(faceGradient("face"));
    svg.circle(64, 64, 64, "fill='url(#face)'");
    mark(svg);
    return svg;
}

// The program's icon for the desktop: the mark on a rounded tile of the dark base, with a thin
// rim so it separates from a dark panel. Its shape keeps clear of the box's edge, as the icon
// themes' tiles do.
Svg appIcon() {
    Svg svg(kIconBox, kIconBox);
    svg.raw(faceGradient("face"));
    svg.rect(6, 6, 116, 116, 26,
             "fill='url(#face)' stroke='" + std::string(kLine) + "' stroke-width='3'");
    // SVG applies the rightmost step first: the mark's centre (64, 66) goes to the origin, is
    // enlarged there and then lands on the box's centre. The arc's radius of 34 becomes 44.2,
    // which stays inside the tile's edge at 6 to 122.
    svg.open("g transform='translate(64,64) scale(1.3) translate(-64,-66)'");
    mark(svg);
    svg.close("g");
    return svg;
}

// What the map tile shows while its first map is on the way: plain chart paper and the position
// mark, nothing a driver could take for streets. Nothing in it has an up, since the tile may
// stand at any angle before it has a course.
Svg mapIdle() {
    Svg svg(kIconBox, kIconBox);
    svg.rect(0, 0, 128, 128, 0, "fill='" + std::string(kBase2) + "'");
    std::string grid = "fill='none' stroke='" + std::string(kLine) + "' stroke-width='1'";
    // Lines at 8, 24 and so on to 120 leave the same margin of 8 on both sides, so the grid looks
    // alike after any quarter turn.
    for (int i = 8; i < 128; i += 16) {
        svg.line(i, 0, i, 128, grid);
        svg.line(0, i, 128, i, grid);
    }
    svg.circle(64, 64, 20, "fill='" + std::string(kMuted) + "' fill-opacity='0.35'");
    svg.circle(64, 64, 9, "fill='" + std::string(kSoft) + "'");
    return svg;
}

// Over the map while the location service has no position: the position mark struck through
// and the words, upright (this sign does not turn with the map).
Svg mapNoPosition() {
    Svg svg(kIconBox, kIconBox);
    svg.rect(0, 0, 128, 128, 0, "fill='" + std::string(kBase2) + "'");
    svg.circle(64, 52, 24, stroke(std::string(kMuted), 0.6));
    svg.circle(64, 52, 8, "fill='" + std::string(kMuted) + "'");
    // The ticks begin at radius 28, clear of the circle at 24, and end at 36.
    for (double a : {0.0, 90.0, 180.0, 270.0})
        svg.line(polarX(64, 28, a), polarY(52, 28, a), polarX(64, 36, a), polarY(52, 36, a),
                 stroke(std::string(kMuted), 0.6));
    // The middle of this stroke is (64, 52), the centre of the mark; move the two together.
    svg.line(40, 76, 88, 28, stroke(std::string(kWarn), 0.75));
    svg.text(64, 106, "NO POSITION",
             "font-family='" + std::string(kSans) +
                 "' font-weight='bold' font-size='12' letter-spacing='1.5' text-anchor='middle' "
                 "fill='" +
                 std::string(kSoft) + "'");
    return svg;
}

}  // namespace

void makeWeather(Writer& out) {
    for (std::string_view kind : {"01", "02", "03", "04", "09", "10", "11", "13", "50"})
        for (char dn : {'d', 'n'}) {
            std::string code = std::string(kind) + dn;
            // The code serves both as the picture's name and as the drawing instruction: "01d" to
            // "50n", 18 pictures in all.
            out.picture(code, weather(code), 128, 128);
        }
}

void makeDayNames(Writer& out) {
    constexpr std::array<std::string_view, 7> en = {"SUN", "MON", "TUE", "WED",
                                                    "THU", "FRI", "SAT"};
    constexpr std::array<std::string_view, 7> it = {"DOM", "LUN", "MAR", "MER",
                                                    "GIO", "VEN", "SAB"};
    // Both tables begin with Sunday and must keep the same order, because the index alone goes
    // into the name: "w0_en" is SUN and "w0_it" is DOM.
    for (int d = 0; d < 7; ++d) {
        std::string n = numbers::integer(d);
        out.picture("w" + n + "_en", dayName(en[d]), 256, 96);
        out.picture("w" + n + "_it", dayName(it[d]), 256, 96);
    }
}

void makePromotedIcons(Writer& out) {
    // The bound has to match the four accents in promoted(), which does not check its argument.
    for (int i = 0; i < 4; ++i)
        out.picture("AutoPubblicita/ico" + numbers::integer(i), promoted(i), 256, 256);
}

void makeInterface(Writer& out) {
    // The filled tiles bring their own colours and come out at 256, twice their drawing box; the
    // white glyphs below stay at 128.
    out.picture("ui/empty_cell", emptyCell(), 256, 256);
    out.picture("ui/clear_cell", clearCell(), 256, 256);
    out.picture("ui/logo", logo(), 256, 256);
    out.picture("ui/map_idle", mapIdle(), 256, 256);
    out.picture("ui/map_no_position", mapNoPosition(), 256, 256);
    // Each string is both the file's name and the key glyph() compares, so a new one needs its
    // branch there as well, or an empty picture is written.
    for (std::string_view g :
         {"forward", "back", "close", "widget", "zoom_in", "zoom_out", "reset", "gps", "network",
          "busy", "night", "skin", "light", "play", "pause", "next", "previous", "music", "trip"})
        out.picture("ui/" + std::string(g), glyph(g), 128, 128);
}

void makeAppIcon(Writer& out) {
    // One drawing serves all five sizes.
    out.icon("org.cruscotto.Cruscotto", appIcon(), {32, 48, 64, 128, 256});
}

}  // namespace cruscotto::content
