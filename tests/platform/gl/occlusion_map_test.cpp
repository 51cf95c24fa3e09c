// What the coarse depth map hides, seen through the default camera from above.
#include "platform/gl/occlusion_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/view/mat4.hpp"
#include "engine/view/view.hpp"

namespace cruscotto {
namespace {

Bounds box(Vec3 min, Vec3 max) { return Bounds{min, max, false}; }

class OcclusionMapTest : public ::testing::Test {
protected:
    View view{Camera{}, 1280, 720};
    // Declared after view because members are initialised in that order and this one is read from
    // it.
    const Mat4& vp = view.viewProjection();
    OcclusionMap map;
    // A slab 4 x 4 units, 1 unit above the table.
    Bounds slab = box({-2, 0.9f, -2}, {2, 1, 2});
};

// Hidden needs the whole box to be covered and farther than the occluder. The second case spans x
// 1.5 to 2.5 while the slab ends at 2, so half of it shows. The last two share the slab's top at y
// 1, and equal depth must not hide, or an occluder would hide itself.
TEST_F(OcclusionMapTest, WhatLiesWhollyBehindAnOccluderIsHidden) {
    map.addOccluder(vp, slab);
    const struct {
        const char* what;
        Bounds b;
        bool hidden;
    } cases[] = {
        {"under its middle", box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f}), true},
        {"under it, reaching past its edge", box({1.5f, -1, -0.5f}, {2.5f, 0, 0.5f}), false},
        {"beside it", box({3, -1, -0.5f}, {4, 0, 0.5f}), false},
        {"above it", box({-0.5f, 2, -0.5f}, {0.5f, 3, 0.5f}), false},
        {"touching its top", box({-0.5f, 1, -0.5f}, {0.5f, 1.5f, 0.5f}), false},
        {"the occluder itself", slab, false},
    };
    for (const auto& c : cases) EXPECT_EQ(map.hidden(vp, c.b), c.hidden) << c.what;
}

TEST_F(OcclusionMapTest, NothingIsHiddenWithoutOccludersOrWhereOneIsSeenEdgeOn) {
    const Bounds under = box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
    EXPECT_FALSE(map.hidden(vp, under));
    // A wall seen from straight above covers no cell for sure.
    map.addOccluder(vp, box({-2, -3, 0}, {2, 1, 0}));
    EXPECT_FALSE(map.hidden(vp, under));
    // The same query now turns true, so the earlier answers came from the missing cover and not
    // from the box.
    map.addOccluder(vp, slab);
    EXPECT_TRUE(map.hidden(vp, under));
    map.clear();
    EXPECT_FALSE(map.hidden(vp, under));
}

TEST_F(OcclusionMapTest, TwoOccludersSideBySideHideWhatStraddlesThem) {
    const Bounds straddling = box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
    map.addOccluder(vp, box({-2, 0.9f, -2}, {0, 1, 2}));
    EXPECT_FALSE(map.hidden(vp, straddling));
    // The halves meet at x 0 and the box spans -0.5 to 0.5, so neither hides it alone: cover has
    // to add up across occluders without a gap at the seam.
    map.addOccluder(vp, box({0, 0.9f, -2}, {2, 1, 2}));
    EXPECT_TRUE(map.hidden(vp, straddling));
}

// The pixels a stretch of the table at height y covers on the screen.
PixelRect pixelsOf(const View& view, Vec3 a, Vec3 b) {
    PixelRect r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (Vec3 p : {a, b, Vec3{a.x, a.y, b.z}, Vec3{b.x, a.y, a.z}}) {
        const Vec3 ndc = transformPoint(view.viewProjection(), p);
        const int x = int((ndc.x * 0.5f + 0.5f) * float(view.width())),
                  y = int((ndc.y * 0.5f + 0.5f) * float(view.height()));
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    }
    return r;
}

TEST_F(OcclusionMapTest, WithinAPassesPixelsOnlyThoseCountThere) {
    map.addOccluder(vp, slab);
    // Under the slab and reaching out past its right edge: seen there, hidden everywhere else.
    const Bounds reaching = box({0, -1, -0.5f}, {3, 0, 0.5f});
    const int w = view.width(), h = view.height();
    ASSERT_FALSE(map.hidden(vp, reaching));
    const PixelRect underSlab = pixelsOf(view, {0.3f, 1, -0.4f}, {1.2f, 1, 0.4f});
    const PixelRect pastIt = pixelsOf(view, {2.4f, 0, -0.4f}, {2.9f, 0, 0.4f});
    const PixelRect both = underSlab.united(pastIt);
    EXPECT_TRUE(map.hiddenWithin(vp, reaching, underSlab, w, h));
    EXPECT_FALSE(map.hiddenWithin(vp, reaching, pastIt, w, h));
    EXPECT_FALSE(map.hiddenWithin(vp, reaching, both, w, h));
    EXPECT_FALSE(map.hiddenWithin(vp, reaching, {0, 0, w, h}, w, h));
    // Pixels it does not reach into hide nothing of it either: the pass has no call to draw it.
    EXPECT_FALSE(map.hiddenWithin(vp, reaching, {}, w, h));
}

TEST_F(OcclusionMapTest, ABoxBehindTheEyeIsNeverCalledHidden) {
    map.addOccluder(vp, slab);
    // Its x and z lie within the slab's, so only its height, behind the eye, keeps it from
    // counting as covered.
    EXPECT_FALSE(map.hidden(vp, box({-0.5f, 20, -0.5f}, {0.5f, 30, 0.5f})));
}

}  // namespace
}  // namespace cruscotto
