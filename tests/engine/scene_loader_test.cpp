/*
 * Feeds small JSON scenes through a real SceneLoader and checks the object tree, the field values
 * and the error texts that come out. The fixture registers three small component types before any
 * test loads, because a scene can only use types the registry knows. Tests of accepted scenes pass
 * their JSON to load() and then look objects up by name in the scene they get back. A
 * parameterized suite on the same fixture covers the refusals, where loading has to end in a
 * SceneLoadError that points at the place.
 */
#include "engine/scene_loader.hpp"

#include <gtest/gtest.h>

#include "platform/files/file_resources.hpp"
#include "platform/json/nlohmann_json_reader.hpp"
#include "platform/png/spng_decoder.hpp"

namespace cruscotto {
namespace {

// A colour a template gives and an object overrides.
struct Lamp : Component {
    static constexpr std::string_view kind = "Lamp";
    std::string_view typeName() const override { return kind; }
    // The string is the key a scene writes under "fields". A key that is not described here is
    // refused, as the "c_of" case below expects.
    void describe(Fields& f) override { f("c_on", c_on); }
    // White by default, so the red {1, 0, 0, 1} checked later can only come from the object's own
    // fields.
    Color c_on{1, 1, 1, 1};
};

// A reference to another object, an angle and a whole number of steps.
struct Aim : Component {
    static constexpr std::string_view kind = "Aim";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override {
        f("target", target);
        f("angle", angle);
        f("steps", steps);
    }
    // A scene gives the name of an object and the loader turns it into this pointer. A name that
    // matches nothing is an error, not a null.
    SceneObject* target = nullptr;
    float angle = 0;
    // Being an int, it takes 1e2 as 100 and refuses 1.5: the value has to be whole, however it is
    // spelled.
    int steps = 0;
};

// An operation the scene binds to interface buttons.
struct Stepper : Component {
    static constexpr std::string_view kind = "Stepper";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override {
        // The callback captures this, so it may only run while this Stepper is alive.
        f.action("GoOn", [this] { ++count; });
    }
    int count = 0;
};

class SceneLoaderTest : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared, not in the order of this list. Keep
    // decoder above resources, and loader below the three objects it is given. The root directory
    // need not exist, because the scenes arrive as text.
    SceneLoaderTest() : resources("/nonexistent", decoder), loader(registry, resources, json) {
        registry.add<Lamp>();
        registry.add<Aim>();
        registry.add<Stepper>();
    }
    std::unique_ptr<Scene> load(const std::string& text) {
        // "test.json" is the name that error messages start with, and the refusal cases match on
        // it.
        return loader.loadText(text, "test.json", ".");
    }

    ComponentRegistry registry;
    SpngDecoder decoder;
    FileResources resources;
    NlohmannJsonReader json;
    SceneLoader loader;
};

TEST_F(SceneLoaderTest, BuildsFamiliesFromTemplatesAndRepeats) {
    auto scene = load(R"J({
      "templates": {"digit": {"components": [{"type": "Lamp"}],
                               "children": [{"name": "s{k}", "repeat": {"var": "k", "count": 7},
                                             "material": {"color": [1, 1, 1]}}]}},
      "objects": [
        {"name": "Ring", "children": [
          {"name": "Cylinder_{i}", "repeat": {"var": "i", "count": 64}, "pressable": true,
           "position": ["=cos(i * 45)", 0, "=i % 8"]}]},
        {"name": "DIGIT_PAGE_NUM", "use": "digit",
         "components": [{"type": "Lamp", "fields": {"c_on": [1, 0, 0, 1]}}]}
      ]})J");
    ASSERT_NE(scene->find("Cylinder_0"), nullptr);
    ASSERT_NE(scene->find("Cylinder_63"), nullptr);
    // A count of 64 runs i from 0 to 63, so the count itself is never an index.
    EXPECT_EQ(scene->find("Cylinder_64"), nullptr);
    EXPECT_EQ(scene->require("Ring").childCount(), 64);
    // Expressions take cos in degrees: for i = 1, cos(45) is 0.7071.
    EXPECT_NEAR(scene->require("Cylinder_1").localPosition().x, 0.7071f, 1e-4f);
    // 9 % 8 = 1, a whole result that is compared exactly.
    EXPECT_EQ(scene->require("Cylinder_9").localPosition().z, 1.0f);
    auto& digit = scene->require("DIGIT_PAGE_NUM");
    EXPECT_EQ(digit.childCount(), 7);
    EXPECT_EQ(digit.component<Lamp>().c_on, (Color{1, 0, 0, 1}));
    // The template and the object both list a Lamp. The two merge into one component with the
    // object's colour, rather than standing side by side.
    EXPECT_EQ(digit.components().size(), 1u);
    // Scene order is depth-first as written.
    EXPECT_EQ(scene->objects()[1]->name(), "Cylinder_0");
}

TEST_F(SceneLoaderTest, ResolvesReferencesAfterEveryObjectExists) {
    auto scene = load(R"J({"objects": [
        {"name": "AppGear", "audio": true,
         "components": [{"type": "Aim", "fields": {"target": "Later", "angle": 90, "steps": 1e2}}]},
        {"name": "Later"}]})J");
    auto& c = scene->require("AppGear").component<Aim>("Aim");
    // AppGear is written before Later, so the name can only be resolved in a step that follows the
    // creation of the objects.
    EXPECT_EQ(c.target, scene->find("Later"));
    EXPECT_EQ(c.angle, 90.0f);
    EXPECT_EQ(c.steps, 100);
}

// As in any JSON object, a key that stands twice means its last value, once.
TEST_F(SceneLoaderTest, AKeyGivenTwiceCountsOnceWithItsLastValue) {
    auto scene = load(R"J({"objects": [
        {"name": "F", "components": [{"type": "Stepper"}]},
        {"name": "S", "position": [9, 9, 9], "position": [1, 2, 3],
         "button": {"press": [{"object": "F", "component": "Stepper", "action": "GoOn"}],
                    "press": [{"object": "F", "component": "Stepper", "action": "GoOn"}]}}]})J");
    EXPECT_EQ(scene->require("S").localPosition().x, 1.0f);
    // Both "press" lists hold the same action, so reading the key twice would bind it twice and
    // give 2.
    EXPECT_EQ(scene->require("S").button()->pressActions.size(), 1u);
}

// One refused scene and a piece of the message it must produce. The piece is searched for as a
// substring, so a case may leave out the path in front of it.
struct BadScene {
    const char* text;
    const char* message;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class SceneLoaderRefuses : public SceneLoaderTest,
                           public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneLoaderRefuses, NamingThePlace) {
    try {
        load(GetParam().text);
        // FAIL() records the failure and returns without throwing, so the handler below does not
        // swallow it.
        FAIL() << "loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The first case spells out the whole path, from file name through object index and name to the
// component key; most others pin only the end of the message. The misspelled "positon" and "c_of"
// are deliberate: unknown keys must be reported, not ignored.
INSTANTIATE_TEST_SUITE_P(
    Errors, SceneLoaderRefuses,
    ::testing::Values(
        BadScene{R"J({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})J",
                 "test.json: objects[0](A).components[0].type: unknown component type \"Nope\""},
        BadScene{
            R"J({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"c_of": [1,1,1]}}]}]})J",
            "Lamp has no field \"c_of\""},
        BadScene{
            R"J({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"c_on": "red"}}]}]})J",
            "fields.c_on: expected [r, g, b, a]"},
        BadScene{
            R"J({"objects": [{"name": "A", "components": [{"type": "Aim", "fields": {"target": "Ghost"}}]}]})J",
            "fields.target: no object named \"Ghost\""},
        BadScene{
            R"J({"objects": [{"name": "A", "components": [{"type": "Aim", "fields": {"steps": 1.5}}]}]})J",
            "expected a whole number"},
        BadScene{R"J({"objects": [{"name": "A", "positon": [0, 0, 0]}]})J",
                 "unknown key \"positon\""},
        BadScene{R"J({"objects": [{"name": "A", "use": "missing"}]})J",
                 "no template named \"missing\""},
        BadScene{R"J({"objects": [{"name": "A", "position": ["=1 / 0", 0, 0]}]})J",
                 "division by zero"},
        BadScene{R"J({"objects": [{"name": "A{j}", "repeat": {"var": "i", "count": 2}}]})J",
                 "unknown variable j"},
        BadScene{R"J({"objects": [ )J", "test.json: parse error"},
        BadScene{R"J({"include": ["does-not-exist.json"]})J",
                 "does-not-exist.json: cannot be read"}));

TEST_F(SceneLoaderTest, BindsInterfaceButtonsToComponentActions) {
    auto scene = load(R"J({"objects": [
        {"name": "ForwardButton", "components": [{"type": "Stepper"}]},
        {"name": "Skin", "button": {"press": [{"object": "ForwardButton", "component": "Stepper", "action": "GoOn"}]}}]})J");
    EXPECT_EQ(scene->require("Skin").button()->pressActions.size(), 1u);
    // The object and component exist but "Fly" is not an action Stepper describes, so the error
    // comes while loading and not at the first press.
    EXPECT_THROW(load(R"J({"objects": [
        {"name": "F", "components": [{"type": "Stepper"}]},
        {"name": "S", "button": {"press": [{"object": "F", "component": "Stepper", "action": "Fly"}]}}]})J"),
                 SceneLoadError);
}

}  // namespace
}  // namespace cruscotto
