// The map from an XYZ tile server on 127.0.0.1 (cpp-httplib) through libcurl, with the tiles
// kept in a real cache folder and composed on the map's own thread: a server that answers,
// refuses, drips and goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "platform/curl/curl_http.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/maps/tile_grid.hpp"
#include "platform/maps/tiled_map.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tile_server.hpp"

namespace cruscotto {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

HttpConfig limits() {
    HttpConfig l;
    l.userAgent = "Cruscotto/9.9 (+test@example.org)";
    l.connectTimeoutSeconds = 1;
    l.totalTimeoutSeconds = 1;
    return l;
}

// The dashboard's map on those tiles, run in real time.
struct LiveTiles {
    LiveTiles(const std::string& urlTemplate, const std::string& cacheDir)
        : http(limits(), png),
          folder(cacheDir, 64 << 20, false),
          tiles(folder, urlTemplate),
          map(
              tiles, &http, png, w.platform.log, [] { return double(std::time(nullptr)); },
              TiledMap::Options{}) {
        w.engine->services().httpIn = &http;
        w.engine->services().mapsIn = &map;
        addController(w);
        mapTile = &addMap(w);
        w.platform.location.currentStatus = LocationStatus::running;
        w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    }
    // The colour at the middle of the map, or 0 when none is shown.
    std::uint8_t middle() {
        TextureRef t = w.scene().require("MapArea").renderer()->texture("_MainTex");
        if (!t) return 0;
        const Image& i = t->image();
        return i.rgba[(size_t(i.height / 2) * i.width + i.width / 2) * 4];
    }
    // Frames at about 60 Hz until done() or the time is up; the slowest frame.
    double runUntil(const std::function<bool()>& done, double seconds) {
        double slowest = 0;
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            const auto t0 = Clock::now();
            w.frames(1);
            slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
            if (done()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        slowest_ = std::max(slowest_, slowest);
        return slowest;
    }
    // Nothing on its way: no tile fetched, no request open, and the map waits for no picture (a
    // zoom while it waits is, as always, not fetched until the next move or zoom).
    bool settled() {
        return map.fetching() == 0 && http.pending() == 0 &&
               !w.scene().require("MapBusy").activeInHierarchy();
    }

    SpngDecoder png;
    HeadlessWorld w;
    CurlHttp http;
    CacheFolder folder;
    XyzTiles tiles;
    TiledMap map;
    MapTile* mapTile = nullptr;
    double slowest_ = 0;
};

TEST(MapTilesPeers, CachedTilesKeepShowingWhateverTheServerDoes) {
    TileServer server;
    TempDir cache;
    LiveTiles live(server.urlTemplate(), cache.path);
    constexpr std::uint8_t tileRed = 0x28;

    // Answers: the picture's tiles, no more, at most two at a time, named as the policy asks.
    live.runUntil([&] { return live.middle() == tileRed && live.settled(); }, 8);
    ASSERT_EQ(live.middle(), tileRed);
    const auto firstAsked = server.asked();
    EXPECT_LE(firstAsked.size(), 16u);
    EXPECT_EQ(std::set<std::string>(firstAsked.begin(), firstAsked.end()).size(), firstAsked.size())
        << "no tile twice";
    EXPECT_LE(server.mostAtOnce.load(), 2);
    EXPECT_EQ(server.agents(), std::set<std::string>{"Cruscotto/9.9 (+test@example.org)"});
    live.map.waitRun();
    EXPECT_EQ(live.folder.keysUnder("tile/").size(), firstAsked.size());

    // Refuses: a new zoom's tiles are missing, logged once; back at the first zoom all is there.
    server.mode = TileServer::Mode::refuse;
    live.mapTile->zoomIn();
    live.mapTile->zoomIn();  // 0.00044: zoom 19
    live.runUntil([&] { return live.middle() == tiles::ground[0] && live.settled(); }, 8);
    EXPECT_EQ(live.middle(), tiles::ground[0]);
    EXPECT_EQ(live.w.logLinesWith("map tiles: cannot fetch").size(), 1u);
    EXPECT_TRUE(live.w.logLinesWith("map tiles: cannot fetch")[0].ends_with(
        ": HTTP/1.1 403; the map shows the tiles it has"));
    live.mapTile->zoomOut();
    live.mapTile->zoomOut();
    const size_t askedBefore = server.asked().size();
    live.runUntil([&] { return live.middle() == tileRed && live.settled(); }, 8);
    EXPECT_EQ(live.middle(), tileRed);
    EXPECT_EQ(server.asked().size(), askedBefore) << "kept tiles are not fetched again";

    // Drips: the fetches time out one by one; frames go on and the kept map stays.
    server.mode = TileServer::Mode::drip;
    live.mapTile->zoomOut();
    live.mapTile->zoomOut();  // 0.00225: zoom 17, none kept
    live.runUntil([&] { return false; }, 2.5);
    EXPECT_EQ(live.middle(), tiles::ground[0]);
    EXPECT_LE(server.mostAtOnce.load(), 2);
    live.mapTile->zoomIn();
    live.mapTile->zoomIn();
    live.runUntil([&] { return live.middle() == tileRed; }, 8);
    EXPECT_EQ(live.middle(), tileRed);

    // Goes away: the kept tiles stay, this run and the next.
    server.stop();
    live.mapTile->lon += 0.0002f;  // a small move: the same tiles and perhaps one more
    live.runUntil([&] { return live.settled(); }, 8);
    EXPECT_EQ(live.middle(), tileRed);
    EXPECT_TRUE(live.w.errors().empty());

    LiveTiles next(server.urlTemplate(), cache.path);
    next.runUntil([&] { return next.middle() == tileRed; }, 8);
    EXPECT_EQ(next.middle(), tileRed) << "offline at a place seen before";
    ::testing::Test::RecordProperty("slowestFrameMs",
                                    int(1000 * std::max(live.slowest_, next.slowest_)));
    std::printf("slowest frame %.2f ms\n", 1000 * std::max(live.slowest_, next.slowest_));
}

}  // namespace
}  // namespace cruscotto
