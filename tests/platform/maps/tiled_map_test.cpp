/*
 * Drives the tiled map through its picture, poll and fetch cycle, with a web client that holds
 * each request until the test answers it and a clock the test sets by hand. A test asks for a
 * picture, polls, answers or refuses the open requests and polls again; only that second poll lets
 * the map act on the replies. What it did is then read from the log of asked URLs, the map's
 * revision, the event log and the cache folder. The fixture shares one cache folder between the
 * map and the test, so tiles can be planted before the first picture and inspected after a reply.
 */
#include "platform/maps/tiled_map.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/files/cache_folder.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/maps/tile_grid.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::solidPng;
using testing::TempDir;

// The colour is packed as 0xRRGGBBAA, so 0xff0000ff is opaque red and 0x200000ff has a red of
// 0x20. The tests tell tiles apart mostly by that red byte. A side other than 256 makes a valid
// PNG that is no valid tile.
std::string tilePng(std::uint32_t rgba, int side = 256) {
    auto bytes = solidPng(side, side, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// The web client at the platform seam: every request waits until the test answers it.
class HeldHttp final : public HttpClient {
public:
    HttpRequestRef get(const std::string& url, const ReplyLimits&) override {
        auto r = std::make_shared<HttpRequest>();
        r->url = url;
        open.push_back(r);
        asked.push_back(url);
        return r;
    }
    // Nothing to drive here: a reply arrives only through answer().
    void poll() override {}
    // Ends the oldest open request for this URL. The status stays 200 unless given, even when an
    // error text is passed, so a test about busy servers has to pass the status itself.
    void answer(const std::string& url, std::string body, std::string error = "",
                std::string cacheControl = "", long status = 200, std::string retryAfter = "") {
        for (auto it = open.begin(); it != open.end(); ++it)
            if ((*it)->url == url) {
                (*it)->body = std::move(body);
                (*it)->error = std::move(error);
                (*it)->cacheControl = std::move(cacheControl);
                (*it)->status = status;
                (*it)->retryAfter = std::move(retryAfter);
                (*it)->done = true;
                // Erasing invalidates the iterator, hence the return straight after. It also means
                // a caller answering everything must loop over a copy of open.
                open.erase(it);
                return;
            }
        ADD_FAILURE() << "no open request for " << url;
    }
    std::vector<HttpRequestRef> open;
    // Grows with each request and is never trimmed, so its size counts requests and an index into
    // it stays valid after the request has been answered.
    std::vector<std::string> asked;
};

constexpr const char* server = "http://tiles.test/{z}/{x}/{y}.png";
// A view of exactly four tiles' corner at zoom 3: 2 × 2 tiles of 256 pixels, one tile a
// quarter each.
const MapView corner{0, 0, 45, 512, 512};

// The map is declared last because it is built from the members above it and must be destroyed
// before them.
class TiledMapTest : public ::testing::Test {
protected:
    TiledMapTest()
        : folder(dir.path, 64 << 20, false),
          tiles(folder, server),
          log(events),
          map(
              tiles, &http, decoder, log, [this] { return now; }, options()) {}
    static TiledMap::Options options() {
        TiledMap::Options o;
        // Without a thread of its own the map does its work within the calls made here, so one
        // poll is enough to finish a picture and the checks after it do not race.
        o.threaded = false;
        o.attribution = "© test";
        return o;
    }
    MapPictureRef picture(const MapView& v) {
        MapPictureRef p = map.picture(v, true);
        map.poll();
        EXPECT_TRUE(p->done);
        return p;
    }
    std::string url(int z, int x, int y) { return tiles.url({z, x, y}); }
    // Rows are packed four bytes a pixel with red first: (100, 100) in a 512-pixel picture is byte
    // (100 × 512 + 100) × 4.
    static std::uint8_t red(const MapPicture& p, int x, int y) {
        return p.picture->rgba[(size_t(y) * p.picture->width + x) * 4];
    }

    TempDir dir;
    CacheFolder folder;
    XyzTiles tiles;
    HeldHttp http;
    EventLog events;
    HeadlessLog log;
    SpngDecoder decoder;
    // The clock the map reads through the lambda, in Unix seconds. The HTTP date among the busy
    // cases is reckoned from this value, so the two must change together.
    double now = 1718900000;
    TiledMap map;
};

TEST_F(TiledMapTest, ShowsTheTilesItHasAndFetchesTheMissingNearestFirstTwoAtATime) {
    // Zoom 3 for a box of 90 degrees over 512 pixels; the view sits on tiles 3..4 × 3..4.
    ASSERT_EQ(tiles::zoomFor(corner, 0, 19), 3);
    // At zoom 3 the world is 2048 pixels wide and the view covers 768 to 1279 both ways. Tile
    // 3/3/3 therefore fills the picture's pixels 0 to 255, where (100, 100) lies, while (400, 400)
    // falls in tile 3/4/4.
    tiles.keep({3, 3, 3}, {tilePng(0xff0000ff), now + 1e6});
    MapPictureRef p = picture(corner);
    ASSERT_TRUE(p->picture);
    EXPECT_EQ(red(*p, 100, 100), 0xff) << "the kept tile, north-west";
    EXPECT_EQ(red(*p, 400, 400), tiles::ground[0]) << "ground where no tile is yet";
    ASSERT_EQ(http.asked.size(), 2u) << "two at a time";
    const std::vector<std::string> nearest = {url(3, 4, 3), url(3, 3, 4), url(3, 4, 4)};
    for (auto& u : http.asked)
        EXPECT_NE(std::find(nearest.begin(), nearest.end(), u), nearest.end());

    const unsigned before = map.revision();
    http.answer(http.asked[0], tilePng(0x00ff00ff));
    map.poll();
    EXPECT_EQ(map.revision(), before + 1) << "a tile came";
    EXPECT_EQ(http.asked.size(), 3u) << "the next one goes out as one ends";
    // The third request went out in the poll above, so entries 1 and 2 are the ones still open.
    for (size_t i = 1; i < 3; ++i) http.answer(http.asked[i], tilePng(0x0000ffff));
    map.poll();
    EXPECT_EQ(map.revision(), before + 3);
    EXPECT_EQ(http.asked.size(), 3u) << "nothing beyond what the picture needs";

    // The next picture has them all, from memory and the cache folder, and fetches nothing.
    MapPictureRef full = picture(corner);
    EXPECT_EQ(red(*full, 100, 100), 0xff);
    // The green and blue replies both have a red of 0, so whichever of them landed here differs
    // from the ground.
    EXPECT_NE(red(*full, 400, 400), tiles::ground[0]);
    EXPECT_EQ(http.asked.size(), 3u);
    EXPECT_TRUE(folder.load(tiles.entryKey({3, 4, 4})));
    EXPECT_TRUE(events.lines().empty());
}

TEST_F(TiledMapTest, OnlyTheLatestPictureIsFetchedFor) {
    picture(corner);
    ASSERT_EQ(http.asked.size(), 2u);
    // Driven on before those came: the first view's other two are never asked for.
    const MapView later{40, 100, 45, 512, 512};
    // Both request slots are still taken by the first view, so this picture can ask for nothing
    // until they are answered.
    picture(later);
    http.answer(http.asked[0], tilePng(0xff0000ff));
    http.answer(http.asked[1], tilePng(0xff0000ff));
    map.poll();
    ASSERT_EQ(http.asked.size(), 4u);
    const auto wanted = tiles::tilesFor(tiles::place(later, 3));
    for (size_t i = 2; i < 4; ++i) {
        bool ofLater = false;
        for (auto& k : wanted) ofLater |= http.asked[i] == tiles.url(k);
        EXPECT_TRUE(ofLater) << http.asked[i];
    }
}

TEST_F(TiledMapTest, AFailedTileWaitsAMinuteAndTheFailureIsLoggedOnce) {
    picture(corner);
    ASSERT_EQ(http.asked.size(), 2u);
    const std::string first = http.asked[0], second = http.asked[1];
    http.answer(first, "", "Connection refused");
    // Only the error text says 503; the status is left at 200. This is thus an ordinary failure of
    // one tile, and does not set off the pause for the whole server that a real 503 status brings.
    http.answer(second, "", "HTTP/1.1 503");
    map.poll();
    EXPECT_EQ(events.logLines(),
              std::vector<std::string>{"map tiles: cannot fetch " + first +
                                       ": Connection refused; the map shows the tiles it has"});
    // The other two missing tiles are fetched; the two that failed are not asked for again.
    size_t asked = http.asked.size();
    for (auto& r : std::vector<HttpRequestRef>(http.open))
        http.answer(r->url, "", "Connection refused");
    map.poll();
    picture(corner);
    now += 30;
    picture(corner);
    EXPECT_EQ(http.asked.size(), asked) << "not within a minute";
    // 61 seconds after the failures, just past the minute's wait.
    now += 31;
    picture(corner);
    EXPECT_GT(http.asked.size(), asked);
    http.answer(http.asked[asked], tilePng(0x00ff00ff));
    map.poll();
    EXPECT_EQ(events.logLines().size(), 2u);
    EXPECT_EQ(events.logLines().back(), "map tiles: the tile server answers again");
}

// A car PC that boots before its network, parked: nothing new is asked of the map, and the
// tiles it lacks are asked for again all the same, less and less often.
TEST_F(TiledMapTest, ParkedTheMissingTilesAreAskedAgainEverLessOftenUpToAQuarterOfAnHour) {
    const double start = now;
    std::map<std::string, std::vector<double>> asks;
    size_t seen = 0;
    // Every request refused as it goes out; a poll a second for an hour and a half.
    auto run = [&](double until) {
        for (; now <= until; now += 1) {
            // Only two requests go out at a time, so one poll cannot cover four tiles. Repeating
            // until nothing is under way lets all tiles that are due be asked and refused within
            // the same second, which keeps the recorded gaps exact.
            do {
                map.poll();
                for (; seen < http.asked.size(); ++seen)
                    asks[http.asked[seen]].push_back(now - start);
                for (auto& r : std::vector<HttpRequestRef>(http.open))
                    http.answer(r->url, "", "Connection refused", "", 0);
            } while (map.fetching());
        }
    };
    picture(corner);
    run(start + 5400);
    ASSERT_EQ(asks.size(), 4u) << "the view's four tiles";
    for (auto& [url, times] : asks) {
        std::vector<double> gaps;
        for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        ASSERT_GE(gaps.size(), 7u) << url;
        // The first seven gaps add up to 3600 seconds, well inside the 5400 that were run; later
        // ones are dropped so that the comparison has a fixed length.
        gaps.resize(7);
        EXPECT_EQ(gaps, (std::vector<double>{60, 120, 240, 480, 900, 900, 900})) << url;
    }
    EXPECT_EQ(events.logLines().size(), 1u) << "the failure, once";

    // Without a position the map fetches nothing, and asks nothing again.
    map.picture(corner, false);
    map.poll();
    const size_t before = http.asked.size();
    // An hour is four times the longest wait, so a retry still pending from before would show up
    // here.
    run(now + 3600);
    EXPECT_EQ(http.asked.size(), before);
}

struct BusyCase {
    const char* name;
    long status;
    const char* retryAfter;  // seconds, or an HTTP date
    double any;              // seconds until the server is asked for a tile again
    double again;            // until it is asked for the refused one
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const BusyCase& c, std::ostream* out) { *out << c.name; }

// The fixture is already a Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class TiledMapBusy : public TiledMapTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(TiledMapBusy, ABusyServerIsAskedAgainOnlyWhenItSays) {
    const BusyCase& c = GetParam();
    const double start = now;
    picture(corner);
    ASSERT_EQ(http.asked.size(), 2u);
    const std::string refused = http.asked[0], held = http.asked[1];
    http.answer(refused, "", "HTTP/1.1 " + std::to_string(c.status), "", c.status, c.retryAfter);
    double any = -1, again = -1;
    // The limit lies beyond the longest wait expected, 86400 seconds. The search starts at 2 to
    // skip the requests made before the refusal, and a time that is never found stays -1 and fails
    // the check.
    for (size_t seen = 2; now <= start + 100000 && again < 0; now += 1) {
        map.poll();
        for (; seen < http.asked.size(); ++seen) {
            // With a plain 500 another tile takes the freed slot at once, giving 0 here and 60 for
            // the refused tile. With a 503 that says 300, both are 300, since the pause holds for
            // every tile.
            if (any < 0) any = now - start;
            if (http.asked[seen] == refused && again < 0) again = now - start;
        }
        // The other tiles come; one request stays under way throughout.
        for (auto& r : std::vector<HttpRequestRef>(http.open))
            if (r->url != held) http.answer(r->url, tilePng(0x00ff00ff));
    }
    EXPECT_EQ(any, c.any);
    EXPECT_EQ(again, c.again);
}

// "Thu, 20 Jun 2024 16:23:20 GMT" is the test's start + 600 s.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TiledMapBusy,
    ::testing::Values(BusyCase{"unavailableForSeconds", 503, "300", 300, 300},
                      BusyCase{"tooManyUntilADate", 429, "Thu, 20 Jun 2024 16:23:20 GMT", 600, 600},
                      BusyCase{"tooManySoonerThanTheBackOff", 429, "10", 60, 60},
                      BusyCase{"unavailableWithoutAWord", 503, "", 60, 60},
                      BusyCase{"unreadableRetryAfter", 503, "soon", 60, 60},
                      BusyCase{"longerThanADayIsADay", 503, "999999999999", 86400, 86400},
                      BusyCase{"otherStatusesAskForNoPause", 500, "300", 0, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TiledMapTest, AnOutOfDateTileIsShownAndFetchedAgainForAsLongAsTheServerSays) {
    for (int x : {3, 4})
        for (int y : {3, 4}) tiles.keep({3, x, y}, {tilePng(0xff0000ff), now + 1e6});
    // Replaces one of the four fresh tiles with one that ran out a second ago, so exactly one
    // request is expected.
    tiles.keep({3, 3, 3}, {tilePng(0x808080ff), now - 1});
    MapPictureRef p = picture(corner);
    EXPECT_EQ(red(*p, 100, 100), 0x80) << "shown while out of date";
    ASSERT_EQ(http.asked, std::vector<std::string>{url(3, 3, 3)});
    http.answer(url(3, 3, 3), tilePng(0x200000ff), "", "max-age=2592000");
    map.poll();
    auto kept = XyzTiles::decode(*folder.load(tiles.entryKey({3, 3, 3})));
    ASSERT_TRUE(kept);
    // The reply's max-age is counted from the map's own clock: 2592000 seconds, thirty days, after
    // now.
    EXPECT_DOUBLE_EQ(kept->freshUntil, now + 2592000);
    EXPECT_EQ(red(*picture(corner), 100, 100), 0x20);
    EXPECT_EQ(http.asked.size(), 1u);
}

TEST_F(TiledMapTest, AReplyThatIsNoTileIsRefusedOnceLoggedAndNotKept) {
    picture(corner);
    const std::string a = http.asked[0], b = http.asked[1];
    http.answer(a, "<html>blocked</html>");
    // A readable PNG, but of 512 pixels a side. It is refused like the HTML page, and the two
    // refusals together make one log line, which names the first.
    http.answer(b, tilePng(0x00ff00ff, 512));
    map.poll();
    map.poll();
    ASSERT_EQ(events.logLines().size(), 1u);
    EXPECT_TRUE(
        events.logLines()[0].starts_with("map tiles: " + a + " is not a 256-pixel PNG tile"))
        << events.logLines()[0];
    EXPECT_EQ(folder.keysUnder("tile/").size(), 0u);
    // A refused reply changes nothing on the map, so the revision must not tell its user to ask
    // for a new picture.
    EXPECT_EQ(map.revision(), 0u);
}

}  // namespace
}  // namespace cruscotto
