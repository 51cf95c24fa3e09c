// The map tile with map pictures underneath: WMS replies kept for later runs and shown when the
// service fails, pictures composed from tiles, and what the map shows without a position.
#include <gtest/gtest.h>

#include "platform/maps/kept_maps.hpp"
#include "platform/maps/tiled_map.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

constexpr const char* base = "http://maps.test/osm/service";

std::string png(int side, std::uint32_t rgba) {
    auto bytes = solidPng(side, side, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// One run of the dashboard's map over a cache folder that outlives it.
struct MapRun {
    explicit MapRun(const std::string& cacheDir, bool wms = true) {
        w.platform.config.mapServiceUrl = base;
        w.platform.http.route("map", base);
        w.platform.cacheFolder.setDirectory(cacheDir);
        if (wms) {
            kept = std::make_unique<KeptMaps>(w.platform.cacheFolder, w.platform.decoder,
                                              w.platform.log, base, "© OSM", false);
            w.engine->services().mapsIn = kept.get();
        }
        map = &addMap(w);
        w.platform.location.currentStatus = LocationStatus::running;
        w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    }
    TextureRef shown() { return w.scene().require("MapArea").renderer()->texture("_MainTex"); }
    std::uint8_t red() {
        TextureRef t = shown();
        return t ? t->image().rgba[(size_t(t->image().height / 2) * t->image().width +
                                    t->image().width / 2) *
                                   4]
                 : 0;
    }

    HeadlessWorld w;
    std::unique_ptr<KeptMaps> kept;
    MapTile* map = nullptr;
};

TEST(MapTileOffline, AReplyKeptInOneRunIsShownInTheNextWithNoNetwork) {
    TempDir cache;
    {
        MapRun first(cache.path);
        first.w.platform.http.answer("map", {200, png(512, 0xc81e1eff), ""});
        first.w.frames(3);
        ASSERT_EQ(first.red(), 0xc8);
    }
    MapRun offline(cache.path);
    offline.w.frames(3);  // every GET fails: "offline"
    EXPECT_TRUE(offline.w.logged("WWW error: offline"));
    ASSERT_TRUE(offline.shown()) << "the kept map stands in";
    EXPECT_EQ(offline.shown()->image().width, 512);
    EXPECT_EQ(offline.red(), 0xc8);

    // The network is back: a reply replaces the kept map at the next request.
    offline.w.platform.http.answer("map", {200, png(512, 0x1ec81eff), ""});
    offline.map->zoomIn();
    offline.w.frames(3);
    EXPECT_EQ(offline.red(), 0x1e);
}

// The web client at the platform seam, holding every request until the test answers it.
class HeldHttp final : public HttpClient {
public:
    HttpRequestRef get(const std::string& url, const ReplyLimits& limits) override {
        auto r = std::make_shared<HttpRequest>();
        r->url = url;
        requests.push_back(r);
        picture = limits.picture;
        return r;
    }
    void poll() override {}
    void answer(Image image) {
        requests.back()->picture = std::move(image);
        requests.back()->done = true;
    }
    void fail(std::string error) {
        requests.back()->error = std::move(error);
        requests.back()->done = true;
    }
    std::vector<HttpRequestRef> requests;
    std::optional<PictureLimits> picture;
};

Image solid(int side, std::uint8_t red) {
    Image i;
    i.width = i.height = side;
    i.rgba.assign(size_t(side) * side * 4, 255);
    for (size_t p = 0; p < i.rgba.size(); p += 4) i.rgba[p] = red;
    return i;
}

TEST(MapTileOffline, TheKeptMapShowsWhileTheFirstRequestWaitsAndTheReplyReplacesIt) {
    TempDir cache;
    {
        MapRun earlier(cache.path);
        earlier.w.platform.http.answer("map", {200, png(512, 0x500000ff), ""});
        earlier.w.frames(3);
    }
    MapRun run(cache.path);
    HeldHttp held;
    run.w.engine->services().httpIn = &held;
    run.w.frames(3);
    ASSERT_EQ(held.requests.size(), 1u);
    EXPECT_EQ(run.red(), 0x50) << "shown before any reply";
    held.answer(solid(512, 0x90));
    run.w.frames(2);
    EXPECT_EQ(run.red(), 0x90);
    // A later request that fails at a place nothing is kept for: the live map stays.
    run.map->lat = 10;
    run.w.frames(1);
    ASSERT_EQ(held.requests.size(), 2u);
    held.fail("Connection refused");
    run.w.frames(3);
    EXPECT_EQ(run.red(), 0x90);
    // Back where the kept reply covers, a failure shows the kept map of that place.
    run.map->lat = 42.5f;
    run.w.frames(1);
    ASSERT_EQ(held.requests.size(), 3u);
    held.fail("Connection refused");
    run.w.frames(3);
    EXPECT_EQ(run.red(), 0x50) << "the earlier run's: this run's reply was a near-copy of it";
}

TEST(MapTileOffline, WithoutACurrentFixTheNoPositionSignCoversTheMap) {
    TempDir cache;
    MapRun run(cache.path);
    SceneObject& sign = run.w.add("MapNoPosition");
    run.map->noPositionSign = &sign;
    run.w.platform.location.reading = {};
    run.w.frames(1);
    EXPECT_TRUE(sign.activeSelf());
    run.w.platform.location.reading = {45.07f, 7.68f, 0, 0, 0};
    run.w.frames(1);
    EXPECT_FALSE(sign.activeSelf());
    // A lone zero coordinate is a position on the equator or the prime meridian.
    run.w.platform.location.reading = {0, 7.68f, 0, 0, 0};
    run.w.frames(1);
    EXPECT_FALSE(sign.activeSelf());
    run.w.platform.location.reading = {};
    run.w.frames(1);
    EXPECT_TRUE(sign.activeSelf());
    // A lost fix: the reading is where the car was, not where it is.
    run.w.platform.location.reading = {45.07f, 7.68f, 0, 0, 0};
    run.w.platform.location.fixCurrent = false;
    run.w.frames(1);
    EXPECT_TRUE(sign.activeSelf());
    run.w.platform.location.fixCurrent = true;
    run.w.frames(1);
    EXPECT_FALSE(sign.activeSelf());
}

TEST(MapTileOffline, TheAttributionIsTheMapSources) {
    TempDir cache;
    MapRun run(cache.path);
    SceneObject& credit = run.w.add("MapAttribution");
    credit.addTextMesh().text = "placeholder";
    run.map->attributionLabel = &credit;
    run.w.frames(1);
    EXPECT_EQ(credit.textMesh()->text, "© OSM");
}

// Tiles: what the cache folder holds now, then what the server sends, the nearest first.
TEST(MapTileOffline, TilesMakeTheMapAndTheirArrivalRefreshesIt) {
    TempDir cache;
    MapRun run(cache.path, false);
    const std::string server = "http://tiles.test/{z}/{x}/{y}.png";
    XyzTiles tiles(run.w.platform.cacheFolder, server);
    TiledMap::Options options;
    options.threaded = false;
    TiledMap tiled(
        tiles, &run.w.platform.http, run.w.platform.decoder, run.w.platform.log,
        [] { return 1718900000.0; }, options);
    run.w.engine->services().mapsIn = &tiled;
    run.w.platform.http.route("tile", "http://tiles.test/");
    run.w.frames(5);  // a first picture from the cache alone, then one that fetches
    ASSERT_TRUE(run.shown());
    EXPECT_EQ(run.red(), tiles::ground[0]) << "no tiles yet, and none to fetch: offline";
    EXPECT_TRUE(run.w.logged("map tiles: cannot fetch http://tiles.test/18/"));
    EXPECT_EQ(run.w.logLinesWith("map tiles: cannot fetch").size(), 1u);
    EXPECT_TRUE(run.w.logLinesWith("WWW error").empty()) << "no GetMap with tiles";

    run.w.platform.http.answer("tile", {200, png(256, 0x3c78b4ff), ""});
    run.map->zoomIn();  // a new view: its tiles are asked for
    run.w.frames(20);
    EXPECT_EQ(run.red(), 0x3c);
    EXPECT_TRUE(run.w.logged("map tiles: the tile server answers again"));
    for (auto& line : run.w.events())
        EXPECT_FALSE(line.starts_with("get: http://maps.test")) << line;
}

TEST(MapTileOffline, WithoutAPositionNoTileIsFetched) {
    TempDir cache;
    MapRun run(cache.path, false);
    XyzTiles tiles(run.w.platform.cacheFolder, "http://tiles.test/{z}/{x}/{y}.png");
    TiledMap::Options options;
    options.threaded = false;
    TiledMap tiled(
        tiles, &run.w.platform.http, run.w.platform.decoder, run.w.platform.log,
        [] { return 1718900000.0; }, options);
    run.w.engine->services().mapsIn = &tiled;
    run.w.platform.http.route("tile", "http://tiles.test/");
    run.w.platform.http.answer("tile", {200, png(256, 0x3c78b4ff), ""});
    run.w.platform.location.reading = {};
    run.map->zoomIn();
    run.w.frames(10);
    EXPECT_EQ(run.w.platform.http.requestCount(), 0) << "the construction centre is nowhere";
    ASSERT_TRUE(run.shown()) << "a picture from what the cache holds";
    run.w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    run.w.frames(5);
    EXPECT_GT(run.w.platform.http.requestCount(), 0);
    EXPECT_EQ(run.red(), 0x3c);
}

}  // namespace
}  // namespace cruscotto
