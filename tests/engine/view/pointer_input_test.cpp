// The pointer road without a window: pixels to picked objects and interface buttons to the
// engine's presses and releases, through the same view the renderer draws with.
#include "engine/view/pointer_input.hpp"

#include <gtest/gtest.h>

#include "tests/engine/engine_world.hpp"

namespace cruscotto {
namespace {

using testing::EngineWorld;

struct Touches : Component {
    static constexpr std::string_view kind = "Touches";
    std::string_view typeName() const override { return kind; }
    void pressed() override { log += "press "; }
    void released() override { log += "release "; }
    void releasedOver() override { log += "over "; }
    std::string log;
};

class PointerInputTest : public ::testing::Test {
protected:
    SceneObject& box(const std::string& name, Vec3 position, Vec3 size, bool pressable = true) {
        SceneObject& o = w.add(name);
        o.setLocalPosition(position);
        o.pressSensitive = pressable;
        Renderer& r = o.addRenderer();
        r.mesh.primitive = "box";
        r.mesh.params = {{"size.x", size.x}, {"size.y", size.y}, {"size.z", size.z}};
        return o;
    }
    // The pixel (origin bottom left) where a world point is drawn.
    Vec3 at(Vec3 world) const { return view.project(world); }
    SceneObject* pick(Vec3 world) {
        Vec3 p = at(world);
        return picker.pickObject(w.scene(), view, p.x, p.y);
    }

    EngineWorld w;
    MeshLibrary meshes;
    Picker picker{meshes};
    View view{Camera{}, 1280, 720};
};

TEST_F(PointerInputTest, APickFollowsTheObjectsRotationAndScale) {
    // A 2 x 2 square turned 45 degrees: a diamond. The corner of its axis-aligned world bounds
    // is not on it; its own corner, pushed out by a scale of 1.5 along x, is.
    SceneObject& o = box("Diamond", {0, 0, 0}, {2, 0.2f, 2});
    o.setLocalEulerAngles({0, 45, 0});
    EXPECT_EQ(pick({0, 0.1f, 0}), &o);
    EXPECT_EQ(pick({1.3f, 0.1f, 1.3f}), nullptr);
    EXPECT_EQ(pick({1.6f, 0.1f, 0}), nullptr);
    o.setLocalScale({1.5f, 1, 1});
    EXPECT_EQ(pick({1.6f, 0.1f, 1.6f}), nullptr);
    Vec3 corner = rotate(o.localRotation(), Vec3{1.45f, 0.1f, 0});
    EXPECT_EQ(pick(corner), &o);
}

TEST_F(PointerInputTest, TheNearestPressSensitiveActiveObjectIsPicked) {
    SceneObject& low = box("Low", {0, 0, 0}, {2, 0.2f, 2});
    SceneObject& high = box("High", {0, 1, 0}, {1, 0.2f, 1});
    box("Glass", {0, 2, 0}, {3, 0.1f, 3}, false);  // drawn above, but it takes no presses
    EXPECT_EQ(pick({0, 1, 0}), &high);
    EXPECT_EQ(pick({0.8f, 0, 0.8f}), &low);
    high.setActive(false);
    EXPECT_EQ(pick({0, 1, 0}), &low);
}

TEST_F(PointerInputTest, TheTwoReleaseKindsFollowWhereThePointerGoesUp) {
    SceneObject& o = box("Button", {0, 0, 0}, {1, 0.2f, 1});
    auto& t = w.attach<Touches>(o);
    PointerInput pointer(*w.engine, picker);
    struct Case {
        Vec3 upAt;
        const char* expected;
    } cases[] = {{{0.2f, 0.1f, 0.1f}, "press release over "}, {{3, 0, 3}, "press release "}};
    for (auto& c : cases) {
        t.log.clear();
        Vec3 down = at({0, 0.1f, 0}), up = at(c.upAt);
        pointer.down(view, down.x, down.y);
        w.frames(1);
        pointer.up(view, up.x, up.y);
        w.frames(1);
        EXPECT_EQ(t.log, c.expected);
        EXPECT_FLOAT_EQ(pointer.position().x, up.x);
    }
}

TEST_F(PointerInputTest, AnInterfaceButtonOnTopTakesThePressFromTheSceneBelow) {
    SceneObject& o = box("Under", {0, 0, 0}, {16, 0.2f, 9});
    auto& t = w.attach<Touches>(o);
    SceneObject& b = w.add("Skin");
    InterfaceButton& button = b.addButton();
    button.x = 12, button.y = 12, button.width = 96, button.height = 76;
    std::string log;
    button.pressActions.push_back([&] { log += "down "; });
    button.releaseActions.push_back([&] { log += "up "; });
    button.addClickHandler([&] { log += "click "; });
    PointerInput pointer(*w.engine, picker);

    pointer.down(view, 50, 50);
    w.frames(1);
    pointer.up(view, 60, 40);
    w.frames(1);
    EXPECT_EQ(log, "down up click ");
    // Released away from the button: no click.
    log.clear();
    pointer.down(view, 50, 50);
    w.frames(1);
    pointer.up(view, 400, 400);
    w.frames(1);
    EXPECT_EQ(log, "down up ");
    EXPECT_EQ(t.log, "");
}

TEST(ViewTest, ControlsStayOverThePartOfTheDashboardTheyWerePlacedOver) {
    // The world point at the dashboard plane under a control's centre, on a screen.
    auto under = [](const View& v, const ScreenRect& r) {
        Ray ray = v.ray(r.x + r.width / 2, r.y + r.height / 2);
        float t = -ray.origin.y / ray.direction.y;
        return ray.origin + ray.direction * t;
    };
    const View reference(Camera{}, 1280, 720);
    for (auto [w, h] : {std::pair{1280, 400},
                        {1920, 480},
                        {800, 480},
                        {800, 600},
                        {640, 360},
                        {1024, 600},
                        {2560, 720}}) {
        View v(Camera{}, w, h);
        for (auto [x, y] : {std::pair{12.f, 12.f}, {1172.f, 12.f}, {592.f, 300.f}, {12.f, 630.f}}) {
            Vec3 expected = under(reference, reference.placeControl(x, y, 96, 76));
            ScreenRect r = v.placeControl(x, y, 96, 76);
            Vec3 got = under(v, r);
            EXPECT_NEAR(got.x, expected.x, 0.02f) << w << "x" << h << " at " << x << "," << y;
            EXPECT_NEAR(got.z, expected.z, 0.02f) << w << "x" << h << " at " << x << "," << y;
            // And it covers as much of the dashboard as it does at 1280x720.
            EXPECT_NEAR(r.width / v.dashboardFrame().width, 96.f / 1280, 1e-4f);
        }
    }
    // A wide bar shows the dashboard's frame in its middle, all of its height.
    View bar(Camera{}, 1280, 400);
    EXPECT_NEAR(bar.dashboardFrame().height, 400, 1e-3f);
    EXPECT_NEAR(bar.dashboardFrame().x, (1280 - 400 * 16.f / 9) / 2, 1e-3f);
}

TEST(ViewTest, TheWholeDashboardStaysInTheFrameAtEveryAspect) {
    // The camera frames 16 x 9 units at 16:9; wider screens show more at the sides, narrower
    // ones more above and below, never less of the dashboard.
    for (auto [w, h] : {std::pair{1280, 720}, {1024, 768}, {2560, 1080}, {720, 1280}}) {
        View v(Camera{}, w, h);
        for (Vec3 edge :
             {Vec3{-7.95f, 0, 0}, Vec3{7.95f, 0, 0}, Vec3{0, 0, -4.45f}, Vec3{0, 0, 4.45f}}) {
            Vec3 p = v.project(edge);
            EXPECT_TRUE(p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h)
                << w << "x" << h << " loses " << edge.x << "," << edge.z;
        }
        // A ray through the centre of the screen meets the origin.
        Ray r = v.ray(w / 2.0f, h / 2.0f);
        float t = -r.origin.y / r.direction.y;
        Vec3 hit = r.origin + r.direction * t;
        EXPECT_NEAR(hit.x, 0, 1e-3);
        EXPECT_NEAR(hit.z, 0, 1e-3);
    }
    // At 16:9 the frame's edges are where the layout expects them: screen top is -z.
    View v(Camera{}, 1280, 720);
    EXPECT_NEAR(v.project({8, 0, 0}).x, 1280, 2);
    EXPECT_NEAR(v.project({0, 0, -4.5f}).y, 720, 2);
}

}  // namespace
}  // namespace cruscotto
