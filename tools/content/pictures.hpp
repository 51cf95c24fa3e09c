#pragma once
// The picture families the dashboard loads by path. Each maker writes its whole family.
#include "tools/content/writer.hpp"

namespace cruscotto::content {

void makeSkins(Writer& out);          // skin_1 .. skin_11
void makeBackgrounds(Writer& out);    // Background1 .. Background9
void makePromotedIcons(Writer& out);  // AutoPubblicita/ico0 .. ico3
void makeDayNames(Writer& out);       // w0_en .. w6_en, w0_it .. w6_it
void makeWeather(Writer& out);        // 01d .. 50n, one per condition icon code
void makeInterface(Writer& out);      // empty selector cell, button glyphs, indicators
void makeDials(Writer& out);          // speedometer, compass and clock faces
void makeAppIcon(Writer& out);        // the program's icon for the desktop, in the hicolor theme

}  // namespace cruscotto::content
