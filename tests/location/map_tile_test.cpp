/*
 * Drives the map tile frame by frame against a web client that answers only when the test says so.
 * A frame sends the request, the test fills in the reply, and a later frame turns it into the
 * surface texture or logs why it cannot. Because the reply is held, the tests can look at what
 * happens in between: the busy indicator, and zooms made while a request is pending. Other tests
 * move the simulated position and check when a new map is fetched and how the surface turns. A
 * frame must have sent a request before it can be answered.
 */
#include "location/map_tile.hpp"

#include <gtest/gtest.h>

#include "platform/png/spng_decoder.hpp"
#include "tests/location/instrument_scenes.hpp"
#include "tests/support/png_writer.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// The web client at the platform seam, holding every request until the test answers it; as
// a client does, it decodes a picture that came without error.
class HeldHttp final : public HttpClient {
public:
    // The request is shared with the caller, so what answer() writes later is seen by the map
    // tile. Request and limits are pushed together and keep the same index.
    HttpRequestRef get(const std::string& url, const ReplyLimits& reply) override {
        auto r = std::make_shared<HttpRequest>();
        r->url = url;
        requests.push_back(r);
        limits.push_back(reply);
        return r;
    }
    void poll() override {}
    // Answers the latest request, so at least one must have been made. An empty error text means
    // success. A picture is decoded only then, and only if the caller set picture limits; a failed
    // decode leaves its reason in pictureError and still ends the request.
    void answer(std::string body, std::string error = "", long status = 200) {
        auto& r = *requests.back();
        r.body = std::move(body);
        r.error = std::move(error);
        r.status = status;
        if (r.error.empty() && limits.back().picture) {
            // The span views the body stored in the request, which must already have been moved
            // into place.
            auto bytes =
                std::span(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size());
            r.picture = decoder.decode(bytes, r.pictureError, *limits.back().picture);
        }
        r.done = true;
    }
    std::vector<HttpRequestRef> requests;
    std::vector<ReplyLimits> limits;
    SpngDecoder decoder;
};

// A square picture of one colour, with red in the highest byte: 0xff0000ff is opaque red,
// 0x00ff00ff opaque green.
std::string png(int side, std::uint32_t rgba) {
    auto bytes = solidPng(side, side, rgba);
    return std::string(bytes.begin(), bytes.end());
}

constexpr const char* base = "http://maps.test/osm/service";

class MapTileTest : public ::testing::Test {
protected:
    // The held client is put in place before any frame runs, so the first request already goes to
    // it. The service is running from the start, so the location start-up has nothing to wait for.
    void SetUp() override {
        w.platform.config.mapServiceUrl = base;
        w.engine->services().httpIn = &http;
        map = &addMap(w);
        w.platform.location.currentStatus = LocationStatus::running;
    }
    SceneObject& area() { return w.scene().require("MapArea"); }
    // Null until a first map has been accepted.
    TextureRef shown() { return area().renderer()->texture("_MainTex"); }
    bool busy() { return w.scene().require("MapBusy").activeSelf(); }
    // Compares whole lines; a message with a variable ending needs a prefix test instead.
    bool logged(const std::string& line) {
        for (auto& l : w.logLines())
            if (l == line) return true;
        return false;
    }

    HeadlessWorld w;
    HeldHttp http;
    MapTile* map = nullptr;
};

// The box runs from centre minus scale to centre plus scale, longitude first: 12.5 and 42.5 with
// scale 0.001 give 12.499,42.499,12.501,42.501.
TEST_F(MapTileTest, FirstFrameRequestsTheConstructionCentre) {
    w.frames(1);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(
        http.requests[0]->url,
        std::string(base) +
            "?request=getmap&styles=&service=wms&BBOX=12.499,42.499,12.501,42.501"
            "&WIDTH=512&HEIGHT=512&format=image/png&srs=EPSG:4326&layers=OSM-WMS&version=1.1.1");
}

TEST_F(MapTileTest, ReplyBecomesTheSurfaceTextureAndBadRepliesKeepIt) {
    w.frames(1);
    http.answer(png(4, 0xff0000ff));
    w.frames(1);
    TextureRef first = shown();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image().width, 4);
    EXPECT_EQ(first->image().rgba[0], 0xff);

    // A null line marks the reply that arrives without error but does not decode. Its message ends
    // in the decoder's own words, so only the beginning is compared.
    struct Bad {
        const char* body;
        const char* error;
        const char* line;  // what is logged
    };
    for (Bad b : {Bad{"<html>404</html>", "HTTP/1.1 404", "WWW error: HTTP/1.1 404"},
                  Bad{"", "Timeout was reached", "WWW error: Timeout was reached"},
                  Bad{"not a png at all", "", nullptr}}) {
        // The zoom is what causes a new request; without it there would be nothing pending to
        // answer.
        map->zoomIn();
        w.frames(1);
        http.answer(b.body, b.error);
        w.frames(2);  // the task resumes after the frame routines: one more frame to settle
        // A failed reply must also end the busy state, or the indicator would keep spinning.
        EXPECT_FALSE(busy());
        EXPECT_EQ(shown(), first);
        EXPECT_EQ(first->image().rgba[0], 0xff) << "the previous map is kept";
        if (b.line) {
            EXPECT_TRUE(logged(b.line)) << b.line;
        } else {  // a reply that is no image
            EXPECT_EQ(w.logLines().back().rfind("WWW error: the map reply is not a usable PNG", 0),
                      0u);
        }
    }
}

// A reply at most twice the size asked for is shown; a larger one is refused from its header.
struct SizeCase {
    int askedWidth, askedHeight;
    int replyWidth, replyHeight;
    bool shown;
};

class MapTileReplySize : public MapTileTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MapTileReplySize, OnlyAPictureUpToTwiceTheAskedSizeIsShown) {
    const SizeCase& c = GetParam();
    // The size must be set before the first frame, which builds the request and its picture limits
    // from it.
    map->imgWidth = c.askedWidth;
    map->imgHegiht = c.askedHeight;
    w.frames(1);
    ASSERT_EQ(http.requests.size(), 1u);
    auto bytes = solidPng(c.replyWidth, c.replyHeight, 0x00ff00ff);
    http.answer(std::string(bytes.begin(), bytes.end()));
    w.frames(1);
    if (c.shown) {
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->image().width, c.replyWidth);
        EXPECT_EQ(shown()->image().height, c.replyHeight);
    } else {
        EXPECT_FALSE(shown());
        // The message names the limit, not the size asked for: a 601x10 reply to a 300x200 request
        // is larger than 600x400.
        EXPECT_TRUE(logged("WWW error: the map reply is not a usable PNG image: a picture of " +
                           std::to_string(c.replyWidth) + "x" + std::to_string(c.replyHeight) +
                           " pixels is larger than " + std::to_string(2 * c.askedWidth) + "x" +
                           std::to_string(2 * c.askedHeight)))
            << w.logLines().back();
    }
}

// The sizes sit on both sides of the limit, one side at a time: 1025x8 is too wide only, 8x1025
// too high only. The 300x200 cases would fail if width and height were swapped or one limit served
// for both.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MapTileReplySize,
    ::testing::Values(SizeCase{512, 512, 1024, 1024, true}, SizeCase{512, 512, 1025, 8, false},
                      SizeCase{512, 512, 8, 1025, false}, SizeCase{300, 200, 600, 400, true},
                      SizeCase{300, 200, 601, 10, false}, SizeCase{300, 200, 10, 401, false}),
    [](const auto& info) {
        const SizeCase& c = info.param;
        return "asked" + std::to_string(c.askedWidth) + "x" + std::to_string(c.askedHeight) +
               "reply" + std::to_string(c.replyWidth) + "x" + std::to_string(c.replyHeight);
    });

TEST_F(MapTileTest, EmptyErrorTextCountsAsSuccess) {
    w.frames(1);
    http.answer(png(2, 0x00ff00ff), "", 200);
    w.frames(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->image().rgba[1], 0xff);
}

// No frame runs here: scale and log line change within the call itself. The fifth zoom in is still
// above 0.0001 and the sixth lands exactly on it, so the step is cut off at the limit instead of
// passing it.
TEST_F(MapTileTest, SixZoomInsStopAtTheSmallestScaleAndZoomOutStopsAtEighty) {
    for (int i = 1; i <= 6; ++i) {
        map->zoomIn();
        if (i == 5) {
            EXPECT_GT(map->scale, 0.0001f);
        }
    }
    EXPECT_EQ(map->scale, 0.0001f);
    EXPECT_EQ(w.logLines().back(), "VVV:::zoomIn= 0.0001");
    map->zoomIn();
    EXPECT_EQ(map->scale, 0.0001f);
    // Back to the starting scale, from which 27 steps stay below 80 and the 28th is held at 80.
    map->scale = 0.001f;
    for (int i = 0; i < 27; ++i) map->zoomOut();
    EXPECT_LT(map->scale, 80);
    map->zoomOut();
    EXPECT_EQ(map->scale, 80);
    EXPECT_EQ(w.logLines().back(), "VVV:::zoomOut= 80");
}

// A zoom changes the scale at once but asks for a map only if no request is pending. The ten
// frames after the reply show that nothing was queued; the next zoom fetches again.
TEST_F(MapTileTest, ZoomWhilePendingIsNotFetchedWhenTheReplyArrives) {
    w.frames(1);
    ASSERT_EQ(http.requests.size(), 1u);
    map->zoomIn();
    w.frames(3);
    EXPECT_EQ(http.requests.size(), 1u) << "one request at a time";
    http.answer(png(2, 0xffffffff));
    w.frames(10);
    EXPECT_EQ(http.requests.size(), 1u) << "the zoom made while pending was not kept for later";
    map->zoomOut();
    w.frames(1);
    ASSERT_EQ(http.requests.size(), 2u);
}

// Five percent of the 276 m diagonal is about 13.8 m, which lies between the two moves.
TEST_F(MapTileTest, RefreshesAfterAMoveOfFivePercentOfTheDiagonal) {
    w.frames(1);
    http.answer(png(2, 0xffffffff));
    w.frames(1);
    // The diagonal at scale 0.001 is about 276 m: 11 m is 4 %, 16.5 m is 6 %.
    w.platform.location.reading = {42.5001f, 12.5f, 0, 0, 0};
    w.frames(4 * 60);
    // The centre follows the position even when the move is too small for a new map.
    EXPECT_EQ(map->lat, 42.5001f);
    EXPECT_EQ(http.requests.size(), 1u);
    // The move is measured from the centre of the last map fetched, not from the last position:
    // 42.50015 is only 5.5 m from 42.5001, which alone would be 2 % and no reason to fetch.
    w.platform.location.reading = {42.50015f, 12.5f, 0, 0, 0};
    w.frames(4 * 60);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_NE(http.requests[1]->url.find("BBOX=12.499,42.49915,12.501,42.50115"), std::string::npos)
        << http.requests[1]->url;
}

// Zero stands for no value, and for each coordinate by itself: the latitude stays at 42.5 while
// the longitude moves to 13.25.
TEST_F(MapTileTest, ZeroCoordinateLeavesThatCoordinateOfTheCentre) {
    w.platform.location.reading = {0, 13.25f, 0, 0, 0};
    w.frames(4 * 60 + 1);
    EXPECT_EQ(map->lat, 42.5f);
    EXPECT_EQ(map->lon, 13.25f);
    EXPECT_TRUE(logged("GPSPositioningTimer!!!!!"));
}

// One frame plus five make six steps of 10, hence two ticks of 30 degrees and an angle of 60.
TEST_F(MapTileTest, BusyIndicatorSpinsInThirtyDegreeTicksWhilePending) {
    w.frames(1);  // the request goes out
    EXPECT_TRUE(busy());
    w.frames(5);
    // workRotation 10, 20, ... 60: ticks on the third and the sixth frame.
    EXPECT_NEAR(w.scene().require("MapBusy").localEulerAngles().y, 60, 0.01);
    http.answer(png(2, 0xffffffff));
    w.frames(1);
    EXPECT_TRUE(busy()) << "the reply is taken after the frame routines";
    w.frames(1);
    EXPECT_FALSE(busy());
}

// A course needs two positions, so the first reading only sets the starting point. The 300 frames
// give the surface time to finish turning before its angle is read.
TEST_F(MapTileTest, SurfaceTurnsAgainstTheCourse) {
    w.platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    w.frames(1);
    w.platform.location.reading = {42.501f, 12.5f, 0, 0, 0};  // north: 180
    w.frames(300);
    EXPECT_NEAR(area().localEulerAngles().y, 180, 0.05);
    w.platform.location.reading = {42.501f, 12.501f, 0, 0, 0};  // east: 90
    w.frames(300);
    EXPECT_NEAR(area().localEulerAngles().y, 90, 0.05);
}

// The first fix has no earlier position (0, 0 is none), and a fall back to zeros is no position
// either: neither turns the map, whether or not the error is known.
class MapFirstFixTest : public ::testing::TestWithParam<float> {};

// Starts far from the default centre, so a course wrongly taken from the centre or from 0, 0 would
// show as a turn. Only the second fix, due north of the first, may turn the map; the zeros after
// it must leave the 180 degrees alone.
TEST_P(MapFirstFixTest, NeitherTheFirstFixNorZerosTurnTheMap) {
    HeadlessWorld w;
    addMap(w);
    const float error = GetParam();
    auto area = [&] { return w.scene().require("MapArea").localEulerAngles().y; };
    w.platform.location.reading = {35.7f, 139.7f, 0, error, 0};
    w.frames(300);
    EXPECT_NEAR(area(), 0, 0.01);
    w.platform.location.reading = {35.701f, 139.7f, 0, error, 0};  // north: 180
    w.frames(300);
    EXPECT_NEAR(area(), 180, 0.05);
    w.platform.location.reading = {};
    w.frames(300);
    EXPECT_NEAR(area(), 180, 0.05);
}

// Zero stands for an unknown error, 17 for a known one.
INSTANTIATE_TEST_SUITE_P(Errors, MapFirstFixTest, ::testing::Values(0.0f, 17.0f));

}  // namespace
}  // namespace cruscotto
