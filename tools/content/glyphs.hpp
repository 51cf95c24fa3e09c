#pragma once
// Shapes shared by several picture families, drawn in the 128-unit icon box.
#include <string>
#include <string_view>

#include "tools/content/svg.hpp"

namespace cruscotto::content::glyphs {

// Stroke attributes in the shared weight (times factor), round caps and joins.
std::string stroke(std::string_view colour, double factor = 1.0);
// A filled cloud centred on (cx, cy), about 72 x 50 units at scale 1.
std::string cloud(double cx, double cy, double scale, std::string_view fill);
// A sun disc of radius r with eight rays.
void sun(Svg& svg, double cx, double cy, double r, std::string_view colour);
// A crescent moon of radius r, opening to the lower left; id names its mask.
void moon(Svg& svg, double cx, double cy, double r, std::string_view colour, std::string_view id);
// A four-pointed sparkle of radius r.
std::string sparkle(double cx, double cy, double r, std::string_view fill);
// A gear outline with n teeth as a path (outer radius ro, root radius ri, hole radius rh).
std::string gearPath(double cx, double cy, double ro, double ri, double rh, int teeth);

}  // namespace cruscotto::content::glyphs
