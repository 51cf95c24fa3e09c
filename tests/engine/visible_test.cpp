// What is seen changes the visible revision; setting what already is does not.
#include "engine/visible.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/scene.hpp"

namespace cruscotto {
namespace {

// Remembers the revision from when it was built, so build it after the setup whose changes should
// not count.
struct Revision {
    std::uint64_t start = visibleRevision();
    bool moved() {
        bool m = visibleRevision() != start;
        // Moving the mark makes each call answer for the time since the previous one. Without it,
        // one change would make later calls return true as well.
        start = visibleRevision();
        return m;
    }
};

// Members are initialized from top to bottom: scene has to come first, and box before child and
// before the parts added to it.
struct World {
    Scene scene;
    SceneObject& box = scene.create("Box");
    SceneObject& child = scene.create("Child", &box);
    Renderer& renderer = box.addRenderer();
    TextMesh& text = box.addTextMesh();
    UiLabel& label = box.addLabel();
    InterfaceButton& button = box.addButton();
    TextureRef texture = std::make_shared<Texture>("t", Image{1, 1, {1, 2, 3, 4}});
};

TEST(VisibleTest, ANewValueMovesTheRevisionAndTheSameOneDoesNot) {
    World w;
    // Gives the "texture" case something to clear. Setting null over null would be no change.
    w.renderer.material.mainTexture = w.texture;
    // The cases run in order on one World, so each value must differ from what earlier cases left
    // behind. The euler angles use 20 degrees because the rotation before them set 10, and
    // activation needs the deactivation ahead of it.
    const struct {
        const char* what;
        std::function<void(World&)> set;
    } cases[] = {
        {"position",
         [](World& w) {
             w.box.setLocalPosition({1, 2, 3});
         }},
        {"scale",
         [](World& w) {
             w.box.setLocalScale({2, 2, 2});
         }},
        {"rotation",
         [](World& w) {
             w.box.setLocalRotation(quatFromEuler({0, 10, 0}));
         }},
        {"euler angles",
         [](World& w) {
             w.box.setLocalEulerAngles({0, 20, 0});
         }},
        {"child position",
         [](World& w) {
             w.child.setLocalPosition({0, 1, 0});
         }},
        {"colour",
         [](World& w) {
             w.renderer.material.color = Color{1, 0, 0, 1};
         }},
        {"texture", [](World& w) { w.renderer.setTexture("_MainTex", nullptr); }},
        {"transparent", [](World& w) { w.renderer.material.transparent = true; }},
        {"unlit", [](World& w) { w.renderer.material.unlit = true; }},
        {"text", [](World& w) { w.text.text = std::string("12:00"); }},
        {"text font", [](World& w) { w.text.style.font = std::string("segments"); }},
        {"text size", [](World& w) { w.text.style.size = 0.5f; }},
        {"text colour",
         [](World& w) {
             w.text.style.color = Color{0, 1, 0, 1};
         }},
        {"text align", [](World& w) { w.text.style.align = std::string("left"); }},
        {"label", [](World& w) { w.label.text = std::string("Light"); }},
        {"label place", [](World& w) { w.label.x = 40.f; }},
        {"caption", [](World& w) { w.button.caption = std::string("Skin"); }},
        {"button size", [](World& w) { w.button.width = 120.f; }},
        {"ambient light", [](World& w) { w.scene.ambientLight = colors::black; }},
        {"deactivation", [](World& w) { w.child.setActive(false); }},
        {"activation", [](World& w) { w.child.setActive(true); }},
    };
    Revision r;
    for (const auto& c : cases) {
        c.set(w);
        EXPECT_TRUE(r.moved()) << c.what;
        // The same setter again writes an equal value, which must go unnoticed.
        c.set(w);
        EXPECT_FALSE(r.moved()) << c.what << ", set again";
    }
}

TEST(VisibleTest, PixelsReplacedMoveTheRevision) {
    auto t = std::make_shared<Texture>("t");
    Revision r;
    // No scene or renderer holds this texture; replacing its pixels is enough to count as a
    // visible change.
    t->replace(Image{1, 1, {0, 0, 0, 255}});
    EXPECT_TRUE(r.moved());
}

TEST(VisibleTest, AnInactiveObjectMovesUnseen) {
    World w;
    // Hides the child too, although its own active flag is untouched. It comes before the
    // Revision, since hiding is itself a visible change.
    w.box.setActive(false);
    Revision r;
    w.child.setLocalPosition({5, 5, 5});
    w.box.setLocalEulerAngles({0, 45, 0});
    EXPECT_FALSE(r.moved());
    // Coming back, it is drawn where it now stands.
    w.box.setActive(true);
    // The moves made while hidden were not counted, so activation has to announce them.
    EXPECT_TRUE(r.moved());
    // The parent's quarter-of-a-right-angle turn reached the child while both were unseen.
    const Vec3 at = w.child.worldPosition();
    // The box turns 45 degrees about y, which takes the child's (5, 5, 5) to x = 5 * cos 45 + 5 *
    // sin 45 = 7.07, while the same two terms cancel in z.
    EXPECT_NEAR(at.x, 5 * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(at.y, 5, 1e-4f);
    EXPECT_NEAR(at.z, 0, 1e-4f);
}

TEST(VisibleTest, AVisibleFieldReadsAsItsValue) {
    Visible<std::string> text = std::string("abc");
    EXPECT_EQ(text, "abc");
    // The arrow reaches the string's own members. On a TextureRef further down it goes through the
    // pointer to the Texture itself.
    EXPECT_EQ(text->size(), 3u);
    const std::string& held = text;
    EXPECT_EQ(held, "abc");
    Visible<TextureRef> texture;
    // A default TextureRef is empty, and the wrapper tests false just as the bare pointer would.
    EXPECT_FALSE(texture);
    texture = std::make_shared<Texture>("named");
    // Stops the test here on an empty pointer, before the next line follows it.
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->name(), "named");
    Visible<float> size = 2.f;
    EXPECT_EQ(size * 3, 6.f);
}

}  // namespace
}  // namespace cruscotto
