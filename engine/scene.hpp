#pragma once
// The scene: objects in scene order (depth-first as written), a name index, and the scene's
// ambient light colour. Objects live as long as the scene.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.hpp"
#include "engine/scene_object.hpp"
#include "engine/visible.hpp"
#include "platform/audio.hpp"

namespace cruscotto {

class Engine;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Adds an object under parent (or at the top level), after every object already there in
    // scene order under that parent.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);

    // Exact, case-sensitive lookup in O(1); the first object created wins a
    // shared name (the loader creates objects in scene order).
    SceneObject* find(std::string_view name) const;
    // The same, throwing MissingObject when there is none.
    SceneObject& require(std::string_view name) const;

    // Every object, in scene order. Rebuilt lazily after create().
    const std::vector<SceneObject*>& objects() const;
    const std::vector<SceneObject*>& roots() const { return roots_; }

    Visible<Color> ambientLight = colors::white;

    AudioOut* audioOut = nullptr;
    Engine* engine = nullptr;

    // Bumped when a component is attached, so the engine rebuilds its routine lists.
    void componentsChanged();
    unsigned componentRevision() const { return componentRevision_; }
    // Bumped when an object is activated or deactivated, so the engine knows its list of the
    // components on active objects still holds.
    void activationChanged() { ++activationRevision_; }
    unsigned activationRevision() const { return activationRevision_; }

private:
    std::vector<std::unique_ptr<SceneObject>> storage_;
    std::vector<SceneObject*> roots_;
    // Looked up by string_view as it stands: a lookup every frame allocates nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, SceneObject*, NameHash, std::equal_to<>> index_;
    mutable std::vector<SceneObject*> order_;
    mutable bool orderDirty_ = false;
    unsigned componentRevision_ = 0;
    unsigned activationRevision_ = 0;
};

}  // namespace cruscotto
