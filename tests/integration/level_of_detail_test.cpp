// A hollow gear in a real window (SDL's offscreen driver, Mesa's software GL), seen from above
// and from below, drawn large and small: fewer triangles where they would not show, the same
// gear on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "tests/support/offscreen_video.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

const char* sceneText = R"({
  "ambient": [1, 1, 1, 1],
  "objects": [
    {"name": "Floor", "position": [0, -1, 0], "mesh": {"primitive": "plane", "size": [40, 1, 30]},
     "material": {"color": [0, 0, 1, 1], "unlit": true}},
    {"name": "Gear", "mesh": {"primitive": "gear", "radius": 0.64, "innerRadius": 0.53,
                             "teeth": 24, "toothDepth": 0.05, "height": 0.06},
     "material": {"color": [1, 0, 0, 1], "unlit": true}}
  ]
})";

class LevelOfDetailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::keepOffscreenVideoLoaded(); }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cruscotto-detail-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "scene.json") << sceneText;
        Config c;
        c.paths.assets = CRUSCOTTO_ASSETS_DIR;
        c.paths.data = (dir / "data").string();
        c.window.width = 640;
        c.window.height = 360;
        c.app.location.source = LocationConfig::Source::none;
        runtime =
            std::make_unique<DesktopRuntime>(c, DesktopOptions{(dir / "scene.json").string()}, log);
        runtime->step(1.0 / 60);
    }
    void TearDown() override {
        runtime.reset();
        fs::remove_all(dir);
    }

    SceneObject& gear() { return runtime->engine().scene().require("Gear"); }
    // The triangles a whole frame sends, the gear drawn at this scale and turned so.
    int triangles(float scale, Vec3 euler) {
        gear().setLocalScale({scale, scale, scale});
        gear().setLocalEulerAngles(euler);
        shown = runtime->screenshot();
        return runtime->renderer().stats().triangles - 2;  // the floor's two
    }
    // Whether the pixel where a point of the gear's own lands shows the gear (red).
    bool gearAt(Vec3 local) {
        const Vec3 world = transformPoint(
            Mat4::trs(gear().localPosition(), gear().localRotation(), gear().localScale()), local);
        const Vec3 ndc = transformPoint(runtime->view().viewProjection(), world);
        const int x = int((ndc.x * 0.5f + 0.5f) * float(shown.width));
        const int y = shown.height - 1 - int((ndc.y * 0.5f + 0.5f) * float(shown.height));
        if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) {
            ADD_FAILURE() << "off the screen: " << x << "," << y;
            return false;
        }
        const std::uint8_t* p = &shown.rgba[(std::size_t(y) * shown.width + x) * 4];
        return p[0] > 200 && p[2] < 60;
    }

    fs::path dir;
    std::ostringstream log;
    std::unique_ptr<DesktopRuntime> runtime;
    Image shown;
};

TEST_F(LevelOfDetailTest, AGearDrawnSmallSendsFewerTrianglesAndTheFaceAwayNone) {
    const MeshGeometry full = buildMesh(gear().requireRenderer().mesh);
    const int all = int(full.indices.size() / 3), cap = int(full.capIndices[0] / 3);
    // Large (its rim some 270 px from its centre), from above (the camera's side is +y): its
    // underside is left out, nothing else.
    EXPECT_EQ(triangles(12, {0, 0, 0}), all - cap);
    EXPECT_TRUE(gearAt({0.56f, 0.03f, 0}));
    EXPECT_TRUE(gearAt({-0.56f, 0.03f, 0}));
    EXPECT_FALSE(gearAt({0.3f, 0.03f, 0})) << "the hole";
    // Upside down: its underside faces the camera and is drawn, the other is left out.
    EXPECT_EQ(triangles(12, {180, 0, 0}), all - cap);
    EXPECT_TRUE(gearAt({0.56f, -0.03f, 0}));
    EXPECT_TRUE(gearAt({-0.56f, -0.03f, 0}));
    // Small: a coarser rim, and still the gear where it was.
    const int small = triangles(1, {0, 0, 0});
    EXPECT_LT(small, all - cap);
    EXPECT_TRUE(gearAt({0.56f, 0.03f, 0}));
    EXPECT_FALSE(gearAt({0.3f, 0.03f, 0})) << "the hole";
}

}  // namespace
}  // namespace cruscotto
