// The map tile against real peers: libcurl fetching from an HTTP server on 127.0.0.1 that
// misbehaves in every way a network does, and a real MapServer answering GetMap.
#include <gtest/gtest.h>
#include <spng.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/curl/curl_http.hpp"
#include "platform/maps/kept_maps.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/core/launcher_fixture.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/platform/curl/held_decoder.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using namespace testing;
using Reply = LoopbackServer::Reply;
using Clock = std::chrono::steady_clock;

// Colours are packed with red in the top byte and alpha in the lowest: 0xff0000ff is opaque red,
// so a decoded picture has 0xff at rgba[0], and 0x00ff00ff has it at rgba[1]. The bytes go into a
// string because reply bodies are strings.
std::string png(int side, std::uint32_t rgba) {
    auto bytes = solidPng(side, side, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// A dashboard map fetching through libcurl, run in real time.
struct LiveMap {
    // Passes on a reference to the member decoder, which is constructed before http makes use of
    // it; the other constructor lets a test supply its own, which must outlive this object.
    LiveMap(const std::string& serviceUrl, HttpConfig limits) : LiveMap(serviceUrl, limits, png) {}
    LiveMap(const std::string& serviceUrl, HttpConfig limits, ImageDecoder& decoder)
        : http(limits, decoder) {
        w.platform.config.mapServiceUrl = serviceUrl;
        w.engine->services().httpIn = &http;
        addController(w);
        map = &addMap(w);
    }
    bool busy() { return w.scene().require("MapBusy").activeSelf(); }
    // Empty until a first map has arrived. Afterwards two results can be compared to tell whether
    // the map still shows the same texture.
    TextureRef shown() { return w.scene().require("MapArea").renderer()->texture("_MainTex"); }
    // Frames of a 60 Hz display until the pending request is over; the slowest frame's time.
    double untilReplied(double seconds) {
        // The loop runs a frame before it looks at busy(), since the request is only made during a
        // frame. The sleep is outside the measured time. It also ends when the time is up, so
        // callers check busy() or shown() themselves.
        double slowest = 0;
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            auto t0 = Clock::now();
            w.frames(1);
            slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (busy() && Clock::now() < until);
        // One more frame, left out of the timing, lets the scene settle after the request is over.
        w.frames(1);
        return slowest;
    }

    // The order of these members matters: the client holds a reference to the decoder and is
    // destroyed before it, and the world exists before its services are pointed at the client.
    SpngDecoder png;
    HeadlessWorld w;
    CurlHttp http;
    MapTile* map = nullptr;
};

TEST(MapTilePeers, EveryBadReplyKeepsThePreviousMapAndNoFrameStalls) {
    LoopbackServer server;
    // Atomic because the handler counts while the test's own thread is running frames.
    std::atomic<int> served{0};
    std::vector<Reply> replies = {
        Reply::ok(png(8, 0xff0000ff), "image/png"),
        Reply::withStatus(404, "<html>no map here</html>", "text/html"),
        Reply::ok("this is not an image", "image/png"),
        Reply::streamed(png(8, 0x0000ffff), 0.05),  // a byte every 50 ms: past the time-out
        Reply::ok(std::string(300 * 1024, 'x'), "image/png"),  // past the body cap
        Reply::ok(png(8, 0x00ff00ff), "image/png"),
    };
    server.handle("/osm/service", [&](const std::string&, const std::string&) {
        // Replies are handed out in list order, and any request past the end gets the last one
        // again, so an unexpected extra request shows up in the count rather than as a bad index.
        const int i = served++;
        return replies[size_t(std::min<int>(i, int(replies.size()) - 1))];
    });
    HttpConfig limits;
    // One second ends the streamed reply early: at a byte every 50 ms about 20 bytes arrive, fewer
    // than a PNG's signature and header chunk take. The cap of 102400 bytes is likewise well below
    // the 307200 byte reply. Both limits fall inside the 5 s each wait allows.
    limits.connectTimeoutSeconds = 1;
    limits.totalTimeoutSeconds = 1;
    limits.maxBodyBytes = 100 * 1024;
    LiveMap m(server.url("/osm/service"), limits);

    double slowest = m.untilReplied(5);
    ASSERT_EQ(served, 1);
    ASSERT_TRUE(m.shown());
    // Held for the whole test, so that later checks can tell both a replaced texture and one whose
    // pixels were overwritten in place.
    const TextureRef first = m.shown();
    EXPECT_EQ(first->image().width, 8);
    EXPECT_EQ(first->image().rgba[0], 0xff);

    // In the order of the four bad replies above; the two lists must be changed together.
    const char* expected[] = {
        "WWW error: HTTP/1.1 404", "WWW error: the map reply is not a usable PNG",
        "WWW error: Operation timed out", "WWW error: reply body larger than"};
    for (const char* line : expected) {
        m.w.clearEvents();
        m.map->zoomIn();  // a new scale: the next frame asks again
        slowest = std::max(slowest, m.untilReplied(5));
        EXPECT_FALSE(m.busy()) << line << ": still pending";
        EXPECT_FALSE(m.w.logLinesStarting(line).empty()) << line;
        EXPECT_EQ(m.shown(), first);
        EXPECT_EQ(first->image().rgba[0], 0xff) << "previous map kept after: " << line;
    }
    m.map->zoomOut();
    slowest = std::max(slowest, m.untilReplied(5));
    // One first map, four bad replies and one good one: a failed request is not repeated by
    // itself.
    EXPECT_EQ(served, 6);
    // Green is 0xff here while the first, red map has 0, so the old picture cannot pass.
    EXPECT_EQ(m.shown()->image().rgba[1], 0xff) << "a good reply after the bad ones shows";
    // A frame that waited for the network would take as long as the time-out.
    EXPECT_LT(slowest, 0.25);
}

TEST(MapTilePeers, TheFrameThatReceivesTheReplyDoesNotWaitForItsDecode) {
    LoopbackServer server;
    server.serve("/osm/service", Reply::ok(png(8, 0xff0000ff), "image/png"));
    // Declared before the map so that it outlives the client that decodes through it.
    HeldDecoder decoder;
    LiveMap m(server.url("/osm/service"), HttpConfig{}, decoder);
    // Frames run on, the map still pending, while its picture is held in the decoder.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The reply arrives at no fixed frame, so frames run until the decoder has been entered; the
    // deadline turns a lost reply into a failure instead of an endless loop.
    while (decoder.started() == 0 && Clock::now() < deadline) {
        m.w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(decoder.started(), 1) << "the reply never reached the decoder";
    // If a frame waited for the decode, these ten would not return, as nothing releases the
    // decoder until later.
    m.w.frames(10);
    EXPECT_TRUE(m.busy());
    EXPECT_FALSE(m.shown());

    // Must come before the wait below, which would otherwise run to its time limit with the map
    // still pending.
    decoder.release();
    m.untilReplied(5);
    EXPECT_FALSE(m.busy());
    ASSERT_TRUE(m.shown());
    EXPECT_EQ(m.shown()->image().rgba[0], 0xff);
}

TEST(MapTilePeers, AReplyFarLargerThanAskedIsRefusedFromItsHeader) {
    LoopbackServer server;
    const auto sheet = bigSheetPng(4096, 4096);
    const std::string huge(sheet.begin(), sheet.end());
    // The body is small although its pixels would fill 4096 x 4096 x 4 bytes, 64 MiB, as RGBA.
    // This keeps the test about the picture's dimensions and not the length of the reply.
    ASSERT_LT(huge.size(), 64u * 1024);
    server.serve("/osm/service", Reply::ok(huge, "image/png"));
    LiveMap m(server.url("/osm/service"), HttpConfig{});
    m.untilReplied(5);
    EXPECT_FALSE(m.shown());
    bool logged = false;
    for (auto& l : m.w.logLines())
        logged |= l ==
                  "WWW error: the map reply is not a usable PNG image: a picture of "
                  "4096x4096 pixels is larger than 1024x1024";
    EXPECT_TRUE(logged);
}

// A reply kept through the real client in one run, and shown in the next when the service has
// gone away, with the cache's work on its own thread.
TEST(MapTilePeers, AReplyKeptInOneRunShowsInTheNextWithTheServiceGone) {
    TempDir cache;
    std::string url;
    {
        // The server lives only in this block; the address is copied out so that the second run
        // asks where nothing answers.
        LoopbackServer server;
        server.serve("/osm/service", Reply::ok(png(512, 0xb43c28ff), "image/png"));
        url = server.url("/osm/service");
        LiveMap m(url, HttpConfig{});
        m.w.platform.cacheFolder.setDirectory(cache.path);
        KeptMaps kept(m.w.platform.cacheFolder, m.png, m.w.platform.log, url, "", true);
        m.w.engine->services().mapsIn = &kept;
        m.untilReplied(5);
        ASSERT_TRUE(m.shown());
        // The picture is stored on another thread, so the folder is only looked at once that work
        // is done.
        kept.waitRun();
        ASSERT_EQ(m.w.platform.cacheFolder.keysUnder("map/").size(), 1u);
    }
    LiveMap offline(url, HttpConfig{});  // nothing listens there now
    offline.w.platform.cacheFolder.setDirectory(cache.path);
    KeptMaps kept(offline.w.platform.cacheFolder, offline.png, offline.w.platform.log, url, "",
                  true);
    offline.w.engine->services().mapsIn = &kept;
    offline.untilReplied(5);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The failed request can end before the kept picture has been read on its thread, so frames go
    // on until it shows.
    while (!offline.shown() && Clock::now() < deadline) {
        offline.w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Shows that the fetch really failed, and so that the picture below came from the folder.
    EXPECT_FALSE(offline.w.logLinesStarting("WWW error: ").empty());
    ASSERT_TRUE(offline.shown());
    EXPECT_EQ(offline.shown()->image().width, 512);
    // The red byte of the centre pixel, at (256 * 512 + 256) * 4 = 525312.
    EXPECT_EQ(offline.shown()->image().rgba[(256 * 512 + 256) * 4], 0xb4);
}

// MapServer as a CGI program behind the loopback server, on a one-layer map made with GDAL.
class MapServerPeer : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns from SetUp and keeps the test body from running, so machines without
        // these programs report a skip and not a failure.
        for (const char* p : {"mapserv", "ogr2ogr"})
            if (!haveProgram(p)) GTEST_SKIP() << p << " not installed";
        // A square 0.001° wide centred on 12.5, 42.5; the ring repeats its first point to close.
        std::ofstream(dir.file("block.geojson"))
            << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
               R"("geometry":{"type":"Polygon","coordinates":[[[12.4995,42.4995],)"
               R"([12.5005,42.4995],[12.5005,42.5005],[12.4995,42.5005],[12.4995,42.4995]]]}}]})";
        ChildProcess ogr(
            "ogr2ogr", {"-f", "ESRI Shapefile", dir.file("block.shp"), dir.file("block.geojson")});
        ASSERT_EQ(ogr.wait(20), 0) << "ogr2ogr failed";
        // The two colours are what the tests look for: 240 236 228 where there is no block and 200
        // 40 40 on it. DATA names the shapefile made above, in the same folder as this map.
        std::ofstream(dir.file("dashboard.map")) << R"(MAP
  NAME "dashboard"
  EXTENT 12 42 13 43
  SIZE 512 512
  PROJECTION "init=epsg:4326" END
  IMAGECOLOR 240 236 228
  WEB METADATA "wms_title" "test" "wms_srs" "EPSG:4326" "wms_enable_request" "*" END END
  LAYER
    NAME "OSM-WMS"
    TYPE POLYGON
    STATUS ON
    DATA "block"
    PROJECTION "init=epsg:4326" END
    METADATA "wms_title" "OSM-WMS" END
    CLASS STYLE COLOR 200 40 40 END END
  END
END
)";
        // MS_MAPFILE supplies the map, so the query need not name one, and the pattern admits map
        // files under this test's folder.
        std::ofstream(dir.file("ms.conf"))
            << "CONFIG\n  ENV\n    MS_MAP_PATTERN \"^" << dir.path << "/\"\n    MS_MAPFILE \""
            << dir.file("dashboard.map") << "\"\n  END\nEND\n";
        server.handle("/osm/service",
                      [this](const std::string&, const std::string& query) { return cgi(query); });
    }

    // One GetMap through the CGI program: its headers, then its body.
    Reply cgi(const std::string& query) {
        // A number of its own for each call keeps one request's output from overwriting another's.
        const std::string out = dir.file("reply-" + numbers::integer(++calls) + ".bin");
        ChildProcess p("mapserv", {},
                       {"REQUEST_METHOD=GET", "QUERY_STRING=" + query,
                        "MAPSERVER_CONFIG_FILE=" + dir.file("ms.conf")},
                       out);
        // A failed program becomes an HTTP error, which the client can report like any other.
        if (p.wait(20) != 0) return Reply::withStatus(500, "mapserv failed");
        const std::string all = readText(out);
        const size_t split = all.find("\r\n\r\n");
        if (split == std::string::npos) return Reply::withStatus(500, "no CGI headers");
        const std::string headers = all.substr(0, split);
        std::string type = "application/octet-stream";
        // The name with its colon and space is 14 characters long. When this is the last header no
        // line end follows, and the oversized count makes substr take the rest of the string.
        if (auto at = headers.find("Content-Type: "); at != std::string::npos)
            type = headers.substr(at + 14, headers.find("\r\n", at) - at - 14);
        return Reply::ok(all.substr(split + 4), type);
    }

    // Declared before the server, so the folder is still there until the server that reads from it
    // has gone.
    TempDir dir{"cruscotto-wms"};
    LoopbackServer server;
    std::atomic<int> calls{0};
};

TEST_F(MapServerPeer, RealGetMapBecomesTheMap) {
    HttpConfig limits;
    // Each request starts a program, so it gets more time than a plain reply; the wait of 25 s is
    // longer still, so that the client's own time-out comes first.
    limits.totalTimeoutSeconds = 20;
    LiveMap m(server.url("/osm/service"), limits);
    m.untilReplied(25);
    ASSERT_TRUE(m.shown()) << (m.w.logLines().empty() ? "" : m.w.logLines().back());
    const Image& img = m.shown()->image();
    ASSERT_EQ(img.width, 512);
    ASSERT_EQ(img.height, 512);
    // The block covers the middle half of the box (±0.0005° of ±0.001°); the rest is land.
    auto at = [&](int x, int y) { return &img.rgba[(size_t(y) * 512 + size_t(x)) * 4]; };
    // The box of 0.002° over 512 pixels puts the block at about 128 to 384 both ways: the centre
    // lies in it, while 10 and 500 lie outside.
    EXPECT_EQ(at(256, 256)[0], 200);
    EXPECT_EQ(at(256, 256)[1], 40);
    EXPECT_EQ(at(10, 10)[0], 240);
    EXPECT_EQ(at(500, 500)[1], 236);
}

TEST_F(MapServerPeer, ServiceExceptionIsLoggedAndTheMapKept) {
    HttpConfig limits;
    limits.totalTimeoutSeconds = 20;
    LiveMap m(server.url("/osm/service"), limits);
    m.untilReplied(25);
    ASSERT_TRUE(m.shown());
    const TextureRef first = m.shown();
    // A size MapServer refuses: it answers with an exception report, not a picture.
    m.map->imgWidth = 0;
    // The changed width takes effect with the request that this new scale causes.
    m.map->zoomIn();
    m.untilReplied(25);
    EXPECT_EQ(m.shown(), first);
    EXPECT_EQ(first->image().width, 512);
    // The report comes back as an ordinary successful reply, so it is the decoder that turns it
    // down and not the HTTP status.
    EXPECT_FALSE(m.w.logLinesStarting("WWW error: the map reply is not a usable PNG").empty());
}

}  // namespace
}  // namespace cruscotto
