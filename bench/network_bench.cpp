// Replies as the dashboard reads them: an 8 MB JSON reply in four shapes (time, and the most
// memory a reading holds beside its text), the weather station's frames reading two JSON
// replies at their 64 KiB cap, and map replies over libcurl from a server on 127.0.0.1 with the
// longest frame while each is fetched and decoded (the largest accepted, 1024 x 1024, and a
// 4096 x 4096 one that is refused).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/bench_support.hpp"
#include "core/camera_animator.hpp"
#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "location/map_tile.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/json/nlohmann_json_reader.hpp"
#include "weather/my_meteo.hpp"

namespace cruscotto {
namespace {

using Clock = std::chrono::steady_clock;

// Shapes: 0 small numbers in an array, 1 members of one object, 2 short strings, 3 empty arrays.
std::string jsonOf(int shape, size_t size) {
    const char* item[] = {"0", "", "\"abcdefgh\"", "[]"};
    std::string text = shape == 1 ? "{" : "[";
    for (int i = 0; text.size() < size; ++i) {
        if (i) text += ',';
        text += shape == 1 ? "\"k" + std::to_string(i) + "\":1" : item[shape];
    }
    return text + (shape == 1 ? "}" : "]");
}

void JsonReadEightMegabytes(benchmark::State& state) {
    const std::string text = jsonOf(int(state.range(0)), 8 << 20);
    NlohmannJsonReader reader;
    bench::resetPeak();
    const double before = bench::residentBytes();
    for (auto _ : state) {
        JsonReading r = reader.read(text);
        benchmark::DoNotOptimize(r.root.kind());
        if (!r.error.empty()) state.SkipWithError(r.error.c_str());
    }
    state.counters["reply_mb"] = double(text.size()) / (1 << 20);
    state.counters["held_mb"] = (bench::peakBytes() - before) / (1 << 20);
}
BENCHMARK(JsonReadEightMegabytes)
    ->ArgName("shape")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

void addDigit(Scene& scene, const std::string& name) {
    auto& digit = scene.create(name);
    digit.addComponent<DigitController>();
    for (const char* seg : {"up", "upleft", "upright", "middle", "downright", "downleft", "down"})
        scene.create(name + "_" + seg, &digit).addRenderer();
}

// One weather run whose geolocation and weather replies stand at their 64 KiB cap: the frames
// from the geolocation request to the icon request, the two readings among them.
void WeatherRunAtTheReplyCap(benchmark::State& state) {
    HeadlessPlatform platform("");
    auto& s = platform.config;
    s.weatherGeolocationUrl = "http://geo.test";
    s.weatherServiceUrl = "http://weather.test";
    s.weatherIconUrl = "http://icons.test";
    platform.http.route("geo", s.weatherGeolocationUrl);
    platform.http.route("weather", s.weatherServiceUrl);
    platform.http.route("icon", s.weatherIconUrl);
    // The fields read, then many others, as a verbose service might send.
    auto padded = [](std::string head) {
        head.pop_back();
        for (int i = 0; head.size() < (64 << 10) - 40; ++i)
            head += ",\"extra" + std::to_string(i) + "\":[1.5,\"x\",{\"y\":null}]";
        return head + "}";
    };
    platform.http.answer(
        "geo", {200, padded(R"({"geoplugin_city":"Rome","geoplugin_countryName":"Italy"})"), ""});
    platform.http.answer(
        "weather",
        {200, padded(R"({"main":{"temp":287.84},"weather":[{"id":500,"icon":"10d"}]})"), ""});
    auto scene = std::make_unique<Scene>();
    addDigit(*scene, "DIGIT_TEMP1");
    addDigit(*scene, "DIGIT_TEMP2");
    auto& meteo = scene->create("WEATHER").addComponent<MY_METEO>();
    Engine engine(std::move(scene), platform.services());
    engine.frame(1.0 / 60);
    meteo.currentIP = "203.0.113.7";
    for (auto _ : state) {
        meteo.SendRequest();
        for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    if (meteo.currentCity != "Rome" || meteo.conditionImage != "10d")
        state.SkipWithError("the replies were not read");
}
BENCHMARK(WeatherRunAtTheReplyCap)->Unit(benchmark::kMicrosecond);

void addController(Scene& scene) {
    scene.create("AppGear").addComponent<CameraAnimator>();
    addDigit(scene, "DIGIT_PAGE_NUM");
}

// Map replies over libcurl from a server on 127.0.0.1, frames paced a millisecond apart: each
// iteration is one zoom, its request and its reply, decoded on the client's own thread.
void MapReplyOverCurl(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::string picture = side > 1024 ? bench::sheetPng(side) : bench::mapPng(side);
    httplib::Server server;
    server.Get("/osm/service", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(picture, "image/png");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { server.listen_after_bind(); });

    HeadlessPlatform platform("");
    platform.config.mapServiceUrl = "http://127.0.0.1:" + std::to_string(port) + "/osm/service";
    SpngDecoder decoder;
    CurlHttp http(HttpConfig{}, decoder);
    auto scene = std::make_unique<Scene>();
    addController(*scene);
    auto& area = scene->create("MapArea");
    area.addRenderer();
    auto& busy = scene->create("MapBusy");
    auto& map = area.addComponent<MapTile>();
    map.WorkingProgress = &busy;
    Services services = platform.services();
    services.httpIn = &http;
    Engine engine(std::move(scene), services);
    platform.location.currentStatus = LocationStatus::running;

    double longest = 0;
    long frames = 0;
    bool in = true;
    auto frame = [&] {
        const auto t0 = Clock::now();
        engine.frame(1.0 / 60);
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (auto _ : state) {
        in ? map.zoomIn() : map.zoomOut();
        in = !in;
        frame();  // the request goes out
        while (busy.activeSelf()) frame();
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    const auto texture = area.renderer()->texture("_MainTex");
    if (side <= 1024 && (!texture || texture->image().width != side))
        state.SkipWithError("the map was not shown");
    if (side > 1024 && texture) state.SkipWithError("a map far larger than asked was shown");
    state.counters["longest_frame_ms"] = longest * 1000;
    state.counters["frames_per_reply"] = double(frames) / double(state.iterations());
    state.counters["png_kb"] = double(picture.size()) / 1024;
    server.stop();
    listening.join();
}
BENCHMARK(MapReplyOverCurl)
    ->ArgName("side")
    ->Arg(1024)
    ->Arg(4096)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
