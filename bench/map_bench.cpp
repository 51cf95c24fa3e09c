// The map's pictures: composed from cached tiles (decoded ones held in memory, or every tile
// read from the cache folder and decoded), a kept WMS reply placed for a view, and the frames
// of a dashboard map whose tile server answers, refuses, drips and goes away.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "bench/bench_support.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "location/map_tile.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/maps/kept_maps.hpp"
#include "platform/maps/tile_grid.hpp"
#include "platform/maps/tiled_map.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "tests/support/tile_server.hpp"

namespace cruscotto {
namespace {

// A street-map-like tile: a light ground, streets of two widths, parks, and buildings with
// antialiased edges, so that it compresses and decodes as a map tile does (tens of kilobytes).
std::string streetTile(int seed) {
    std::vector<std::uint8_t> px(256 * 256 * 3);
    unsigned noise = unsigned(seed) * 2654435761u + 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = &px[(size_t(y) * 256 + x) * 3];
            noise = noise * 1103515245u + 12345u;
            const bool street = (x + seed * 7) % 37 < 3 || (y + seed * 11) % 53 < 5;
            const bool park = ((x / 40 + y / 40 + seed) % 5) == 0;
            const bool building = !street && !park && ((x / 9 + y / 7 + seed) % 3) == 0;
            // Edges of buildings and streets are blended, as a renderer's antialiasing leaves.
            const int edge = (x % 9 == 0 || y % 7 == 0) ? int(noise >> 28) * 6 : 0;
            const int r = street ? 255 : park ? 173 : building ? 217 : 242;
            const int g = street ? 255 : park ? 209 : building ? 208 : 239;
            const int b = street ? 255 : park ? 158 : building ? 201 : 233;
            p[0] = std::uint8_t(std::max(0, r - edge));
            p[1] = std::uint8_t(std::max(0, g - edge));
            p[2] = std::uint8_t(std::max(0, b - edge));
        }
    return bench::encodePng(px, 256, 256, SPNG_COLOR_TYPE_TRUECOLOR, 8);
}

struct CachedTiles {
    explicit CachedTiles(size_t memoryTiles)
        : folder(dir.path, 512 << 20, false),
          tiles(folder, "http://tiles.bench/{z}/{x}/{y}.png"),
          log(events),
          map(
              tiles, nullptr, decoder, log, [] { return 1718900000.0; }, options(memoryTiles)) {
        // Every tile of a drive along the view's row, kept in the cache folder.
        const tiles::Placement p = tiles::place(view(0), 18);
        const int x0 = int(p.centreX / 256) - 3, y0 = int(p.centreY / 256) - 3;
        for (int x = x0; x < x0 + 12; ++x)
            for (int y = y0; y < y0 + 7; ++y) tiles.keep({18, x, y}, {streetTile(x * 3 + y), 1e12});
    }
    static TiledMap::Options options(size_t memoryTiles) {
        TiledMap::Options o;
        o.threaded = false;  // the job runs inside picture(): what is timed is the work
        o.memoryTiles = memoryTiles;
        return o;
    }
    // Driving east: each view a little further on.
    static MapView view(int step) {
        return {42.5f, 12.5f + 0.00002f * float(step % 100), 0.001f, 512, 512};
    }

    TempDir dir{"cruscotto-map-bench"};
    CacheFolder folder;
    XyzTiles tiles;
    SpngDecoder decoder;
    EventLog events;
    HeadlessLog log;
    TiledMap map;
};

void MapComposedFromCachedTiles(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    CachedTiles c(warm ? 64 : 1);
    int step = 0;
    for (int i = 0; i < 3; ++i) c.map.picture(CachedTiles::view(step++), true);
    c.map.poll();
    size_t tiles = 0;
    for (auto _ : state) {
        MapView v = CachedTiles::view(step++);
        MapPictureRef p = c.map.picture(v, true);
        c.map.poll();
        if (!p->done || !p->picture) state.SkipWithError("no picture");
        tiles = tiles::tilesFor(tiles::place(v, 18)).size();
    }
    state.counters["tiles"] = double(tiles);
    state.counters["tile_kb"] = double(streetTile(1).size()) / 1024;
}
BENCHMARK(MapComposedFromCachedTiles)
    ->ArgName("decoded_in_memory")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// The composition alone: 512 x 512 pixels sampled from the tiles, already decoded.
void TilesComposedIntoAPicture(benchmark::State& state) {
    Image tile;
    tile.width = tile.height = 256;
    tile.rgba.resize(256 * 256 * 4);
    for (size_t i = 0; i < tile.rgba.size(); ++i) tile.rgba[i] = std::uint8_t(i * 13 % 251);
    tiles::Composer composer;
    int step = 0;
    for (auto _ : state) {
        const tiles::Placement p = tiles::place(CachedTiles::view(step++), 18);
        Image out = composer.compose(p, [&](const TileKey&) { return &tile; });
        benchmark::DoNotOptimize(out.rgba.data());
    }
}
BENCHMARK(TilesComposedIntoAPicture)->Unit(benchmark::kMicrosecond);

// A kept reply found, decoded and placed for a view a little off its centre.
void KeptMapPlacedForAView(benchmark::State& state) {
    TempDir dir("cruscotto-kept-bench");
    CacheFolder folder(dir.path, 512 << 20, false);
    SpngDecoder decoder;
    EventLog events;
    HeadlessLog log(events);
    KeptMaps kept(folder, decoder, log, "http://maps.bench/osm", "", false);
    Image reply;
    reply.width = reply.height = 512;
    reply.rgba.resize(512 * 512 * 4);
    for (size_t i = 0; i < reply.rgba.size(); ++i) reply.rgba[i] = std::uint8_t((i * 7) % 251);
    for (int i = 0; i < 4; ++i)
        kept.keep({42.5f, 12.5f + 0.0006f * float(i), 0.001f, 512, 512}, reply);
    kept.poll();
    for (auto _ : state) {
        MapPictureRef p = kept.picture({42.5f, 12.5009f, 0.001f, 512, 512}, false);
        kept.poll();
        if (!p->picture) state.SkipWithError("nothing kept");
    }
}
BENCHMARK(KeptMapPlacedForAView)->Unit(benchmark::kMillisecond);

// The dashboard's map on a live tile server, frames at 60 Hz through each of the server's moods;
// the slowest frame (the map's work is off the frame: this is what the frame still pays).
void MapFramesWhileTheTileServerMisbehaves(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double slowest = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        testing::TileServer server(streetTile(3));
        TempDir dir("cruscotto-live-bench");
        HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
        SpngDecoder png;
        HttpConfig limits;
        limits.connectTimeoutSeconds = 1;
        limits.totalTimeoutSeconds = 1;
        CurlHttp http(limits, png);
        CacheFolder folder(dir.path, 64 << 20, true);
        XyzTiles tiles(folder, server.urlTemplate());
        TiledMap map(
            tiles, &http, png, platform.log, [] { return double(std::time(nullptr)); },
            TiledMap::Options{});
        Services s = platform.services();
        s.httpIn = &http;
        s.mapsIn = &map;
        auto scene = std::make_unique<Scene>();
        SceneObject& area = scene->create("MapArea");
        area.addRenderer();
        MapTile& tile = area.addComponent<MapTile>();
        Engine engine(std::move(scene), s);
        platform.location.currentStatus = LocationStatus::running;
        platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
        auto run = [&](double seconds) {
            const auto until = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < until) {
                const auto t0 = Clock::now();
                platform.advance(1.0 / 60);
                engine.frame(1.0 / 60);
                const double d = std::chrono::duration<double>(Clock::now() - t0).count();
                slowest = std::max(slowest, d);
                total += d;
                ++frames;
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
            }
        };
        run(1.0);
        for (auto mode : {testing::TileServer::Mode::refuse, testing::TileServer::Mode::drip}) {
            server.mode = mode;
            tile.zoomIn();
            run(0.5);
            tile.zoomOut();
            tile.lon += 0.0003f;
            run(1.0);
        }
        server.stop();
        tile.lon += 0.0003f;
        run(1.0);
    }
    state.counters["slowest_frame_ms"] = slowest * 1000;
    state.counters["mean_frame_us"] = frames ? total / double(frames) * 1e6 : 0;
    state.counters["frames"] = double(frames);
}
BENCHMARK(MapFramesWhileTheTileServerMisbehaves)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
