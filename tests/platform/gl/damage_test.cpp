// The screen's damage as a few rectangles: joined where that wastes nothing, within its capacity.
#include "platform/gl/damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace cruscotto {

// Found by the test's printer: its own copy, so no two test files clash.
[[maybe_unused]] static void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "[" << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1 << "]";
}

namespace {

std::vector<PixelRect> rects(const Damage& d) { return {d.begin(), d.end()}; }

TEST(Damage, RectanglesAreJoinedOnlyWhereTheJoinCoversNoMoreThanBoth) {
    const struct {
        const char* what;
        PixelRect a, b;
        std::vector<PixelRect> kept;
    } cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 0, 30, 10}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"one inside the other", {0, 0, 10, 10}, {2, 2, 5, 5}, {{0, 0, 10, 10}}},
        {"the same", {0, 0, 10, 10}, {0, 0, 10, 10}, {{0, 0, 10, 10}}},
        {"overlapping by half", {0, 0, 10, 10}, {5, 0, 15, 10}, {{0, 0, 15, 10}}},
        // A square and one diagonal to it that shares a corner: the join would cover more.
        {"sharing a corner", {0, 0, 10, 10}, {9, 9, 19, 19}, {{0, 0, 10, 10}, {9, 9, 19, 19}}},
        {"an empty one", {0, 0, 10, 10}, {5, 5, 5, 9}, {{0, 0, 10, 10}}},
    };
    for (const auto& c : cases) {
        Damage d;
        d.add(c.a);
        d.add(c.b);
        EXPECT_EQ(rects(d), c.kept) << c.what;
    }
}

TEST(Damage, PastItsCapacityTheClosestPairIsJoinedAndNothingIsLost) {
    Damage d;
    std::vector<PixelRect> added;
    // A row of small squares far apart, and one right beside the first.
    for (int i = 0; i < Damage::capacity; ++i) added.push_back({i * 100, 0, i * 100 + 10, 10});
    added.push_back({12, 0, 22, 10});
    for (const PixelRect& r : added) d.add(r);
    ASSERT_EQ(d.size(), Damage::capacity);
    EXPECT_TRUE(d.contains({0, 0, 22, 10}));
    for (const PixelRect& r : added) {
        bool covered = false;
        for (const PixelRect& k : d) covered = covered || k.contains(r);
        EXPECT_TRUE(covered) << r.x0;
    }
    // Joining one damage into another keeps it within the capacity too.
    Damage more;
    for (int i = 0; i < Damage::capacity; ++i) more.add({i * 100, 50, i * 100 + 10, 60});
    d.add(more);
    EXPECT_LE(d.size(), Damage::capacity);
    for (const PixelRect& r : more) EXPECT_TRUE(d.intersects(r));
}

// Every rectangle given lies within one of those kept.
bool covers(const Damage& d, const std::vector<PixelRect>& given) {
    for (const PixelRect& r : given) {
        bool covered = false;
        for (const PixelRect& k : d) covered = covered || k.contains(r);
        if (!covered) return false;
    }
    return true;
}

TEST(Damage, ReducedToAFewRectanglesWithTheCheapJoinsMadeToo) {
    const struct {
        const char* what;
        std::vector<PixelRect> given;
        std::vector<PixelRect> kept;
    } cases[] = {
        {"two apart stay apart",
         {{0, 0, 10, 10}, {200, 0, 210, 10}},
         {{0, 0, 10, 10}, {200, 0, 210, 10}}},
        // A spinning gear and the small one turning just under it: one pass covers both.
        {"two close by are joined",
         {{1165, 607, 1280, 715}, {1201, 558, 1257, 610}},
         {{1165, 558, 1280, 715}}},
        {"four apart: the closest two are joined",
         {{0, 0, 10, 10}, {30, 0, 40, 10}, {300, 0, 310, 10}, {600, 0, 610, 10}},
         {{0, 0, 40, 10}, {300, 0, 310, 10}, {600, 0, 610, 10}}},
        {"one", {{5, 5, 20, 20}}, {{5, 5, 20, 20}}},
        // One pass draws each rectangle: a pixel two shared would be blended twice.
        {"two sharing a corner are joined however much that adds",
         {{0, 0, 10, 10}, {9, 9, 100, 100}},
         {{0, 0, 100, 100}}},
    };
    for (const auto& c : cases) {
        Damage d;
        for (const PixelRect& r : c.given) d.add(r);
        d.reduce(3);
        std::vector<PixelRect> kept = rects(d);
        std::sort(kept.begin(), kept.end(),
                  [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
        EXPECT_EQ(kept, c.kept) << c.what;
    }
    // Six far apart, as a drive's frame can damage: three are left and nothing is lost.
    Damage d;
    std::vector<PixelRect> given;
    for (int i = 0; i < Damage::capacity; ++i)
        given.push_back({i * 200, i * 50, i * 200 + 30, i * 50 + 20});
    for (const PixelRect& r : given) d.add(r);
    d.reduce(3);
    EXPECT_EQ(d.size(), 3);
    EXPECT_TRUE(covers(d, given));
}

TEST(Damage, AreaAndTests) {
    Damage d;
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(d.area(), 0);
    d.add({0, 0, 10, 10});
    d.add({20, 0, 30, 5});
    EXPECT_EQ(d.area(), 150);
    EXPECT_TRUE(d.intersects({9, 9, 12, 12}));
    EXPECT_FALSE(d.intersects({10, 0, 20, 10}));
    EXPECT_FALSE(d.intersects({}));
    EXPECT_TRUE(d.contains({1, 1, 9, 9}));
    EXPECT_FALSE(d.contains({5, 0, 25, 5}));
    d.clear();
    EXPECT_TRUE(d.empty());
}

}  // namespace
}  // namespace cruscotto
