#pragma once
// A small SVG writer for the generator's pictures and the rasteriser that turns one into a PNG.
// Coordinates are in the picture's own view box; numbers go through the number module.
#include <string>
#include <string_view>

namespace cruscotto::content {

// A number as SVG wants it, rounded to hundredths.
std::string num(double v);

class Svg {
public:
    // viewW x viewH user units, shown at pixelW x pixelH.
    Svg(double viewW, double viewH);

    Svg& raw(std::string_view text);
    // Attributes are written as given ("fill='#fff' stroke-width='6'").
    Svg& rect(double x, double y, double w, double h, double r, std::string_view attrs);
    Svg& circle(double cx, double cy, double r, std::string_view attrs);
    Svg& line(double x1, double y1, double x2, double y2, std::string_view attrs);
    Svg& path(std::string_view d, std::string_view attrs);
    Svg& text(double x, double y, std::string_view content, std::string_view attrs);
    Svg& open(std::string_view tagAndAttrs);
    Svg& close(std::string_view tag);

    std::string finish() const;
    double width() const { return w_; }
    double height() const { return h_; }

private:
    double w_, h_;
    std::string body_;
};

// Renders svg at pixelW x pixelH into a PNG at file; false with the reason in error.
bool rasterise(const std::string& svg, int pixelW, int pixelH, const std::string& file,
               std::string& error);

// Polar point helpers for dials: angle in degrees, counter-clockwise from the right, y down.
double polarX(double cx, double r, double degrees);
double polarY(double cy, double r, double degrees);
// An arc path from a0 to a1 degrees (counter-clockwise angles), drawn the short or long way as
// the span requires.
std::string arcPath(double cx, double cy, double r, double a0, double a1);

}  // namespace cruscotto::content
