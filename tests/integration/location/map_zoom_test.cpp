// The map's zoom buttons: each takes one step of the map and plays the dashboard's click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "location/map_tile.hpp"
#include "location/map_zoom_in.hpp"
#include "location/map_zoom_out.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"

namespace cruscotto {
namespace {

using namespace testing;

TEST(MapTileTest, ZoomButtonsActOnPressAndOnReleaseOver) {
    HeadlessWorld w;
    addController(w);
    MapTile* map = &addMap(w);
    auto& in = w.add("MapZoomInButton");
    in.pressSensitive = true;
    w.attach<MapZoomIn>(in);
    auto& out = w.add("MapZoomOutButton");
    out.pressSensitive = true;
    w.attach<MapZoomOut>(out);
    w.frames(1);
    // Events from the first frame are dropped, so the exact list compared at the end holds only
    // what the buttons caused.
    w.clearEvents();
    w.engine->press(in);
    w.frames(1);
    // The step is taken while the button is still down: the scale is divided by 1.5, from 0.001 to
    // about 0.000667.
    EXPECT_NEAR(map->scale, 0.001f / 1.5f, 1e-9);
    // No frame runs before the next press, so the unchanged scale checked below also shows that
    // this release adds no second step.
    w.engine->release(false);
    w.engine->press(out);
    w.frames(1);
    EXPECT_NEAR(map->scale, 0.001f / 1.5f, 1e-9) << "zoom-out waits for the release";
    w.engine->release(true);
    w.frames(1);
    EXPECT_NEAR(map->scale, 0.001f, 1e-9);
    std::vector<std::string> lines;
    for (auto& e : w.events())
        if (e.rfind("log: VVV::: Zoom", 0) == 0 || e.rfind("sound:", 0) == 0) lines.push_back(e);
    // The whole list is compared, so a doubled click or step fails too; zoom-in logs "Mouse Up"
    // although it acts on the press.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"log: VVV::: ZoomIn Mouse Up", "sound: forward 0.7",
                                        "log: VVV::: ZoomOut Mouse Up", "sound: forward 0.7"}));
}

}  // namespace
}  // namespace cruscotto
