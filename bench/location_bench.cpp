// The speedometer's sampling on a frame with an accepted step (which rewrites the settings file,
// with and without the flush to the device), a frame of the map tile's per-frame work, the
// frames where a 512 x 512 map reply is decoded into the surface's texture, and reading a GPX
// track of 20,000 to 80,000 points (linear: the time per point stays flat).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/camera_animator.hpp"
#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "location/map_tile.hpp"
#include "location/tachimetro.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/replay/track_reader.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// On the disk the data directory would live on, not a memory file system.
struct DataDir : TempDir {
    DataDir() : TempDir("location-bench", fs::current_path().string()) {}
};

void addController(Scene& scene) {
    scene.create("AppGear").addComponent<CameraAnimator>();
    auto& digit = scene.create("DIGIT_PAGE_NUM");
    digit.addComponent<DigitController>();
    for (const char* seg : {"up", "upleft", "upright", "middle", "downright", "downleft", "down"})
        scene.create(std::string("DIGIT_PAGE_NUM_") + seg, &digit).addRenderer();
}

void SpeedometerAcceptedStep(benchmark::State& state) {
    DataDir dir;
    FileStorage storage(dir.path, state.range(0) != 0);
    HeadlessPlatform platform("");
    auto scene = std::make_unique<Scene>();
    addController(*scene);
    auto& dial = scene->create("TACHIMETRO");
    scene->create("TACHIMETRO_LANCETTA");
    scene->create("SPEED").addTextMesh();
    scene->create("KILOMETRI").addTextMesh();
    auto& t = dial.addComponent<Tachimetro>();
    Services services = platform.services();
    services.storageIn = &storage;
    Engine engine(std::move(scene), services);
    platform.location.currentStatus = LocationStatus::running;
    // Back and forth by 1.1 m every 0.2 s: 20 km/h each way, every step accepted.
    const float north = 42.50001f, south = 42.5f;
    bool up = true;
    platform.location.reading = {south, 12.5f, 0, 0, 0};
    for (int i = 0; i < 10; ++i) engine.frame(1.0);
    const double before = t.overallDistance;
    for (auto _ : state) {
        platform.location.reading.latitude = up ? north : south;
        up = !up;
        engine.frame(0.2);
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    if (t.overallDistance <= before) state.SkipWithError("no step was accepted");
    state.counters["metres"] = t.overallDistance - before;
}
BENCHMARK(SpeedometerAcceptedStep)->Arg(0)->ArgName("flush")->Unit(benchmark::kMicrosecond);
BENCHMARK(SpeedometerAcceptedStep)->Arg(1)->ArgName("flush")->Unit(benchmark::kMicrosecond);

// A map frame at steady state: the poll timer, the heading from the live reading, the turn, the
// refresh decision's two distances and the busy indicator; no request is due.
void MapTileFrame(benchmark::State& state) {
    HeadlessPlatform platform("");
    auto scene = std::make_unique<Scene>();
    addController(*scene);
    auto& area = scene->create("MapArea");
    area.addRenderer();
    auto& busy = scene->create("MapBusy");
    area.addComponent<MapTile>().WorkingProgress = &busy;
    Engine engine(std::move(scene), platform.services());
    platform.location.currentStatus = LocationStatus::running;
    platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    for (int i = 0; i < 600; ++i) engine.frame(1.0 / 60);
    // The reading wanders below the refresh distance, so the heading changes every frame.
    int i = 0;
    const auto requests = platform.http.requestCount();
    for (auto _ : state) {
        platform.location.reading.longitude = 12.5f + float(i++ % 8) * 0.000004f;
        engine.frame(1.0 / 60);
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    if (platform.http.requestCount() != requests) state.SkipWithError("a request went out");
}
BENCHMARK(MapTileFrame)->Unit(benchmark::kMicrosecond);

// A map request and its reply through the scripted client, which decodes the picture at once:
// the request goes out, then the reply is handed to the surface's texture.
void MapTileReplyFrame(benchmark::State& state) {
    HeadlessPlatform platform("");
    auto scene = std::make_unique<Scene>();
    addController(*scene);
    auto& area = scene->create("MapArea");
    area.addRenderer();
    auto& map = area.addComponent<MapTile>();
    Engine engine(std::move(scene), platform.services());
    platform.config.mapServiceUrl = "http://maps.test/osm/service";
    platform.http.route("map", "http://maps.test/osm/service");
    ScriptedHttp::Reply reply;
    reply.body = bench::mapPng(512);
    platform.http.answer("map", reply);
    for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);
    bool in = true;
    std::uint64_t shown = 0;
    for (auto _ : state) {
        // A new scale: one request, answered at once by the scripted client.
        in ? map.zoomIn() : map.zoomOut();
        in = !in;
        engine.frame(1.0 / 60);  // the request goes out
        engine.frame(1.0 / 60);  // the reply is decoded into the texture
        ++shown;
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    auto texture = area.renderer()->texture("_MainTex");
    if (!texture || texture->revision() < shown) state.SkipWithError("a reply was not shown");
    state.counters["png_bytes"] = double(reply.body.size());
}
BENCHMARK(MapTileReplyFrame)->Unit(benchmark::kMicrosecond);

// A track as a GPS logger writes it: one point a second, each with its elevation and time.
std::string gpxTrack(int points) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<trk><name>drive</name><trkseg>\n";
    const long start = 1714557600;  // 2024-05-01 10:00:00 UTC
    for (int i = 0; i < points; ++i) {
        const long t = start + i;
        const long day = t % 86400;
        auto two = [](long v) { return (v < 10 ? "0" : "") + numbers::integer(v); };
        out += "<trkpt lat=\"" + numbers::general(42.5 + i * 1e-5) + "\" lon=\"" +
               numbers::general(12.5 + i * 1e-5) + "\"><ele>" + numbers::general(100.0 + i % 50) +
               "</ele><time>2024-05-" + two(1 + (t - start + 36000) / 86400) + "T" +
               two(day / 3600) + ":" + two(day % 3600 / 60) + ":" + two(day % 60) +
               "Z</time></trkpt>\n";
    }
    return out + "</trkseg></trk></gpx>\n";
}

void GpxRead(benchmark::State& state) {
    const int points = int(state.range(0));
    const std::string text = gpxTrack(points);
    size_t read = 0;
    for (auto _ : state) {
        Track t = readTrack(text);
        read = t.points.size();
        benchmark::DoNotOptimize(t.points.data());
        if (t.skipped) state.SkipWithError(t.firstProblem.c_str());
    }
    if (read != size_t(points)) state.SkipWithError("points were lost");
    state.SetComplexityN(points);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["ns_per_point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(GpxRead)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace cruscotto
