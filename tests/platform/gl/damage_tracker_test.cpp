// What changed on the screen from frame to frame, found from the parts drawn in each.
#include "platform/gl/damage_tracker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace cruscotto {

// Found by the test's printer: its own copy, so no two test files clash.
[[maybe_unused]] static void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "[" << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1 << "]";
}

namespace {

using Rects = std::vector<PixelRect>;
// A part as drawn in a frame: where, and a value standing for everything else about its look.
struct Drawn {
    const void* part;
    PixelRect place;
    float look = 1;
};

class DamageTrackerTest : public ::testing::Test {
protected:
    // A frame on a 100 x 100 screen: the rectangles it damaged, top left first.
    Rects frame(std::initializer_list<Drawn> parts, int width = 100) {
        tracker.begin(width, 100);
        for (const Drawn& d : parts) {
            PartLook l;
            l.values[0] = d.look;
            tracker.note(d.part, d.place, l);
        }
        tracker.end();
        Rects r(tracker.damage().begin(), tracker.damage().end());
        std::sort(r.begin(), r.end(), [](const PixelRect& p, const PixelRect& q) {
            return p.y0 != q.y0 ? p.y0 > q.y0 : p.x0 < q.x0;
        });
        return r;
    }

    DamageTracker tracker;
    int a = 0, b = 0;
    const PixelRect left{0, 0, 10, 10}, right{80, 0, 90, 10};
};

TEST_F(DamageTrackerTest, TheFirstFrameDamagesEverythingAndAStillOneNothing) {
    EXPECT_EQ(frame({{&a, left}}), (Rects{{0, 0, 100, 100}}));
    EXPECT_EQ(frame({{&a, left}}), Rects{});
}

TEST_F(DamageTrackerTest, EachKindOfChangeDamagesWhereThePartWasAndIs) {
    const struct {
        const char* what;
        Drawn a, b;
        Rects damaged;
    } cases[] = {
        {"nothing", {&a, left}, {&b, right}, {}},
        {"a moves a little", {&a, {5, 0, 15, 10}}, {&b, right}, {{0, 0, 15, 10}}},
        {"a looks different", {&a, left, 2}, {&b, right}, {left}},
        {"a is no longer drawn", {&a, {}}, {&b, right}, {left}},
        {"b moves far", {&a, left}, {&b, {0, 50, 10, 60}}, {{0, 50, 10, 60}, right}},
    };
    frame({{&a, left}, {&b, right}});
    for (const auto& c : cases) {
        EXPECT_EQ(frame({c.a, c.b}), c.damaged) << c.what;
        frame({{&a, left}, {&b, right}});
    }
}

TEST_F(DamageTrackerTest, APartThatIsNotDrawnChangesNothingSeen) {
    frame({{&a, {}}, {&b, right}});
    EXPECT_EQ(frame({{&a, {}, 7}, {&b, right}}), Rects{});
}

TEST_F(DamageTrackerTest, PartsThatGoOrComeDamageTheirPlacesInWhateverOrderTheyCome) {
    frame({{&a, left}, {&b, right}});
    EXPECT_EQ(frame({{&b, right}, {&a, left}}), Rects{}) << "the same parts the other way round";
    EXPECT_EQ(frame({{&b, right}}), Rects{left}) << "a went";
    EXPECT_EQ(frame({{&b, right}}), Rects{});
    EXPECT_EQ(frame({{&a, left}, {&b, right}}), Rects{left}) << "a came back";
    EXPECT_EQ(tracker.parts(), 2u);
}

TEST_F(DamageTrackerTest, ANewScreenSizeOrALightDamagesAllOfItAndPlacesAreClippedToIt) {
    frame({{&a, left}});
    EXPECT_EQ(frame({{&a, left}}, 200), (Rects{{0, 0, 200, 100}}));
    EXPECT_EQ(frame({{&a, {190, 90, 260, 140}}}, 200), (Rects{{190, 90, 200, 100}, left}));
    frame({{&a, {190, 90, 260, 140}}}, 200);
    tracker.damageAll();
    EXPECT_EQ(Rects(tracker.damage().begin(), tracker.damage().end()), (Rects{{0, 0, 200, 100}}));
}

}  // namespace
}  // namespace cruscotto
