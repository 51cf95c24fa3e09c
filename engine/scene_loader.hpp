#pragma once
// Loads a scene file (docs/scene-format.md) into a Scene: objects, hierarchy, transforms,
// meshes, materials, texts, interface controls, components and their fields. A file with an
// error is refused whole, with a message naming the file and the place.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component_registry.hpp"
#include "engine/scene.hpp"
#include "platform/json_reader.hpp"
#include "platform/resources.hpp"

namespace cruscotto {

struct SceneLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // The scene files are read with json.
    SceneLoader(const ComponentRegistry& registry, Resources& resources, const JsonReader& json)
        : registry_(registry), resources_(resources), json_(json) {}

    std::unique_ptr<Scene> loadFile(const std::string& path);
    // fileName names the text in messages; includes are read relative to baseDir.
    std::unique_ptr<Scene> loadText(const std::string& text, const std::string& fileName,
                                    const std::string& baseDir);

    // Resources the scene names that the app does not have (the scene still loads).
    const std::vector<std::string>& missingResources() const { return missing_; }

private:
    const ComponentRegistry& registry_;
    Resources& resources_;
    const JsonReader& json_;
    std::vector<std::string> missing_;
};

}  // namespace cruscotto
