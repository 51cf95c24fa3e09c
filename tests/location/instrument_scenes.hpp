#pragma once
// The smallest scenes the location instruments need, built in code on the headless fixture. The
// dashboard controller, which keeps the odometer total and plays the clicks, is added by the
// tests that need it (tests/core/launcher_fixture.hpp).
#include "location/compass.hpp"
#include "location/map_tile.hpp"
#include "location/tachimetro.hpp"
#include "tests/support/headless_world.hpp"

namespace cruscotto::testing {

inline Tachimetro& addSpeedometer(HeadlessWorld& w) {
    auto& dial = w.add("TACHIMETRO");
    w.add("TACHIMETRO_LANCETTA");
    w.add("SPEED").addTextMesh().text = "000 Km/h";
    w.add("KILOMETRI").addTextMesh().text = "0000.00 Km";
    return w.attach<Tachimetro>(dial);
}

inline Compass& addCompass(HeadlessWorld& w) {
    auto& dial = w.add("ComapssGear");
    auto& indicator = w.add("GPSIndicator");
    indicator.addRenderer();
    w.add("TxtLat").addTextMesh().text = "lat";
    w.add("TxtLon").addTextMesh().text = "lon";
    auto& c = w.attach<Compass>(dial);
    c.GPSIconIndicator = &indicator;
    return c;
}

inline MapTile& addMap(HeadlessWorld& w) {
    auto& area = w.add("MapArea");
    area.addRenderer();
    auto& busy = w.add("MapBusy");
    busy.setActive(false);
    auto& m = w.attach<MapTile>(area);
    m.WorkingProgress = &busy;
    return m;
}

inline std::string textOf(HeadlessWorld& w, const std::string& name) {
    return w.scene().require(name).requireTextMesh().text;
}

}  // namespace cruscotto::testing
