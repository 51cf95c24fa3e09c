#include "platform/maps/kept_maps.hpp"

#include <gtest/gtest.h>

#include "platform/files/cache_folder.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/maps/tile_grid.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::TempDir;

// A reply of the map service: left half one colour, right half another.
Image reply(std::uint8_t left, std::uint8_t right, int side = 64) {
    Image i;
    i.width = i.height = side;
    i.rgba.resize(size_t(side) * side * 4, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            i.rgba[(size_t(y) * side + x) * 4] = x < side / 2 ? left : right;
    return i;
}

std::uint8_t red(const Image& i, int x, int y) { return i.rgba[(size_t(y) * i.width + x) * 4]; }

constexpr const char* service = "http://maps.test/osm/service";

class KeptMapsTest : public ::testing::Test {
protected:
    KeptMapsTest() : folder(dir.path, 64 << 20, false), log(events) {}
    std::unique_ptr<KeptMaps> run() {
        return std::make_unique<KeptMaps>(folder, decoder, log, service, "© test", false);
    }
    static std::optional<Image> shown(KeptMaps& maps, const MapView& v) {
        MapPictureRef p = maps.picture(v, false);
        maps.poll();
        EXPECT_TRUE(p->done);
        return p->picture;
    }
    TempDir dir;
    CacheFolder folder;
    SpngDecoder decoder;
    EventLog events;
    HeadlessLog log;
};

TEST_F(KeptMapsTest, AReplyIsShownInALaterRunWhereARequestWouldPlaceIt) {
    const MapView rome{42.5f, 12.5f, 0.001f, 64, 64};
    run()->keep(rome, reply(10, 200));
    auto later = run();
    auto same = shown(*later, rome);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->width, 64);
    EXPECT_EQ(red(*same, 5, 30), 10);
    EXPECT_EQ(red(*same, 60, 30), 200);
    // Nearly half a box east: the kept right half fills the left half; east of it is no map.
    auto east = shown(*later, {42.5f, 12.50099f, 0.001f, 64, 64});
    ASSERT_TRUE(east);
    EXPECT_EQ(red(*east, 5, 30), 200);
    EXPECT_EQ(red(*east, 60, 30), tiles::ground[0]);
    // Zoomed in twice as far on the same centre: the seam moves out to the edges' quarter.
    auto near = shown(*later, {42.5f, 12.5f, 0.0005f, 64, 64});
    ASSERT_TRUE(near);
    EXPECT_EQ(red(*near, 2, 30), 10);
    EXPECT_EQ(red(*near, 61, 30), 200);
    // A place no kept reply covers.
    EXPECT_FALSE(shown(*later, {42.6f, 12.5f, 0.001f, 64, 64}));
    EXPECT_TRUE(events.lines().empty());
}

TEST_F(KeptMapsTest, TheNearestScaleThatCoversThePlaceIsTaken) {
    auto maps = run();
    maps->keep({42.5f, 12.5f, 0.001f, 64, 64}, reply(1, 1));
    maps->keep({42.5f, 12.5f, 0.004f, 64, 64}, reply(4, 4));
    maps->keep({42.5f, 12.5f, 0.0001f, 64, 64}, reply(9, 9));
    EXPECT_EQ(red(*shown(*maps, {42.5f, 12.5f, 0.0015f, 64, 64}), 32, 32), 1);
    EXPECT_EQ(red(*shown(*maps, {42.5f, 12.5f, 0.003f, 64, 64}), 32, 32), 4);
    EXPECT_EQ(red(*shown(*maps, {42.5f, 12.5f, 0.00005f, 64, 64}), 32, 32), 9);
    // Only the coarse one reaches out there.
    EXPECT_EQ(red(*shown(*maps, {42.5f, 12.503f, 0.001f, 64, 64}), 32, 32), 4);
}

TEST_F(KeptMapsTest, ANearCopyIsNotKeptAndNeighboursFillTheView) {
    auto maps = run();
    const MapView a{42.5f, 12.5f, 0.001f, 64, 64};
    maps->keep(a, reply(10, 10));
    maps->keep({42.5f, 12.5004f, 0.001f, 64, 64}, reply(20, 20));  // within a quarter of the box
    maps->keep({42.5f, 12.502f, 0.001f, 64, 64}, reply(30, 30));
    EXPECT_EQ(folder.keysUnder("map/").size(), 2u);
    // A later run knows the kept places from the folder alone.
    run()->keep({42.5f, 12.4997f, 0.001f, 64, 64}, reply(40, 40));
    EXPECT_EQ(folder.keysUnder("map/").size(), 2u);
    // Between the two kept places: the nearer one in the middle, the other one at its side.
    auto between = shown(*maps, {42.5f, 12.5008f, 0.001f, 64, 64});
    ASSERT_TRUE(between);
    EXPECT_EQ(red(*between, 20, 32), 10);
    EXPECT_EQ(red(*between, 62, 32), 30);
}

TEST_F(KeptMapsTest, AKeptReplyThatIsGoneOrDamagedGivesWayToTheNextBest) {
    auto maps = run();
    const MapView v{42.5f, 12.5f, 0.001f, 64, 64};
    maps->keep(v, reply(10, 10));
    maps->keep({42.5f, 12.5f, 0.002f, 64, 64}, reply(20, 20));
    folder.remove(maps->keyOf(v));
    EXPECT_EQ(red(*shown(*maps, v), 32, 32), 20);
    // A file that is not a picture under a kept reply's name: nothing is shown, nothing breaks.
    folder.store(maps->keyOf({42.5f, 12.5f, 0.002f, 64, 64}), "view 42.5 12.5 0.002\nnot a png");
    EXPECT_FALSE(shown(*maps, v));
}

// The head of a kept reply is outside input too: a place off the globe or a scale no map has is
// refused, not turned into a float that overflows.
TEST_F(KeptMapsTest, AKeptReplyWhosePlaceIsOutOfRangeIsNotShown) {
    auto maps = run();
    const MapView v{42.5f, 12.5f, 0.001f, 64, 64};
    maps->keep(v, reply(10, 10));
    const std::string entry = *folder.load(maps->keyOf(v));
    const std::string png = entry.substr(entry.find('\n'));
    ASSERT_TRUE(shown(*maps, v));
    for (const char* head :
         {"view 1e300 12.5 0.001", "view 42.5 -1e39 0.001", "view 90.5 12.5 0.001",
          "view 42.5 180.5 0.001", "view 42.5 12.5 1e300"}) {
        folder.store(maps->keyOf(v), head + png);
        EXPECT_FALSE(shown(*maps, v)) << head;
    }
}

}  // namespace
}  // namespace cruscotto
